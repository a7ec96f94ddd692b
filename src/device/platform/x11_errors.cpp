#include "device/platform/x11_errors.h"

#include <X11/Xlib.h>
#include <dlfcn.h>

namespace {

using ErrorHandler = int (*)(Display*, XErrorEvent*);
using SetErrorHandler = ErrorHandler (*)(ErrorHandler);

ErrorHandler Previous = nullptr;

int IgnoreStaleWindows(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow) return 0;
  return Previous != nullptr ? Previous(display, error) : 0;
}

}  // namespace

void KeepGoingAfterStaleWindowErrors() {
  // SDL opened Xlib itself; the handler is set in the library SDL uses, without loading one.
  void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (xlib == nullptr) return;
  const auto set = reinterpret_cast<SetErrorHandler>(dlsym(xlib, "XSetErrorHandler"));
  if (set != nullptr && Previous == nullptr) Previous = set(IgnoreStaleWindows);
  dlclose(xlib);
}
