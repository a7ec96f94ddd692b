/*
 * Runs StartModules before each test body, through the fixture's SetUp.
 */
#include "support/fresh_system.h"

#include "app/startup.h"

void FreshSystem::SetUp() { StartModules(); }
