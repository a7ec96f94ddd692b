/*
 * Holds the shared slot table; starting overwrites it with fresh defaults.
 */
#include "device/device_table.h"

DeviceTable Device;

void DeviceTableStart() { Device = DeviceTable{}; }
