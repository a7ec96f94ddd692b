#include "app/program.h"

#include "app/startup.h"

int RunProgram(int, char**) {
  StartModules();
  return 0;
}
