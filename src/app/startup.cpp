#include "app/startup.h"

#include "device/device_table.h"
#include "device/framebuffer.h"
#include "device/program_window.h"

void StartModules() {
  RegisterWindowClass();
  FramebufferStart();
  DeviceTableStart();
}
