#include "platform/win32/system_library.h"

namespace win32 {

FARPROC SystemLibraryFunction(const char* library, const char* name) {
  char path[MAX_PATH] = {};
  const UINT length = GetSystemDirectoryA(path, MAX_PATH);
  if (length == 0 || length + 1 + lstrlenA(library) >= MAX_PATH) return nullptr;
  lstrcatA(path, "\\");
  lstrcatA(path, library);
  // Kept loaded for good: the module's reference is never given back.
  HMODULE module = LoadLibraryA(path);
  return module ? GetProcAddress(module, name) : nullptr;
}

}  // namespace win32
