// The platform libraries a run needs only for some of its work (SDL for the window, cairo and
// CUPS for printing) are opened when that work first asks for them, not when the program
// starts: loading them and the dozens of libraries they pull in took most of the start of a
// headless run (some 15 ms of 20). Each library's functions are found by name into a table of
// pointers of their declared types, so every call through the table is checked by the compiler.
#pragma once

#include <string>

// One library, opened at most once a run.
struct SharedLibrary {
  explicit SharedLibrary(const char* name) : soname(name) {}
  const char* soname;  // the name the dynamic linker finds it by
  void* handle = nullptr;
  bool tried = false;  // opening was tried; `error` says why it failed, if it did
  std::string error;
};

// Opens the library once; false with the reason when it cannot be opened.
bool OpenLibrary(SharedLibrary& library, std::string& error);

// The address of function `name` of an open library; null with the reason when it has none.
void* FindSymbol(SharedLibrary& library, const char* name, std::string& error);

// Fills `function` with the library's function of that name; false with the reason.
template <typename Function>
bool FindFunction(SharedLibrary& library, const char* name, Function& function,
                  std::string& error) {
  if (function != nullptr) return true;
  function = reinterpret_cast<Function>(FindSymbol(library, name, error));
  return function != nullptr;
}
