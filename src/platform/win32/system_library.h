// Functions of system DLLs that only some actions need, loaded when first
// called rather than at start: every DLL a program imports is loaded and
// started before its window can show, and the shell and COM libraries (and
// IP Helper, with the network libraries it brings) are the slowest of them.
#pragma once

#include <windows.h>

namespace win32 {

// The address of `name` in the system DLL `library`, loaded from the system
// directory by its full path (also where the system cannot be told to search
// only there) and kept loaded; null when either cannot be found.
FARPROC SystemLibraryFunction(const char* library, const char* name);

// SystemLibraryFunction as a pointer of the function's own type: call it as
//   static const auto call = SystemFunction<decltype(&ShellExecuteA)>("shell32.dll", "ShellExecuteA");
template <class Function>
Function SystemFunction(const char* library, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(SystemLibraryFunction(library, name)));
}

}  // namespace win32
