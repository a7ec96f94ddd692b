#include "device/platform/shared_library.h"

#include <dlfcn.h>

bool OpenLibrary(SharedLibrary& library, std::string& error) {
  if (!library.tried) {
    library.tried = true;
    library.handle = dlopen(library.soname, RTLD_NOW | RTLD_LOCAL);
    if (library.handle == nullptr) {
      const char* why = dlerror();
      library.error = why != nullptr ? why : std::string("cannot open ") + library.soname;
    }
  }
  if (library.handle == nullptr) error = library.error;
  return library.handle != nullptr;
}

void* FindSymbol(SharedLibrary& library, const char* name, std::string& error) {
  void* symbol = library.handle != nullptr ? dlsym(library.handle, name) : nullptr;
  if (symbol == nullptr) error = std::string(library.soname) + " has no " + name;
  return symbol;
}
