// The contract's platform on Windows (under Wine): the real service manager
// and the test service program, which is built next to this test program.
#include <windows.h>

#include <string>

#include "contract_env.h"

namespace contract {

namespace {

Text OwnDirectory() {
  char path[MAX_PATH] = {};
  DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  Text own(path, length);
  return own.substr(0, own.find_last_of('\\') + 1);
}

int g_serviceCount = 0;

}  // namespace

void ResetPlatform() {}

Text TestServiceBinaryPath(const TestServiceOptions& options) {
  return TestServiceCommandLine(OwnDirectory() + "vemtra-testsvc.exe", options);
}

Text UniqueServiceName(const char* stem) {
  return "VemtraCt" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(++g_serviceCount) + "_" + stem;
}

void LetTimePass(uint32_t milliseconds) { Sleep(milliseconds); }

std::vector<Text> StoredDependencies(const Text& name) {
  const Text key = "System\\CurrentControlSet\\Services\\" + name;
  DWORD size = 0;
  if (RegGetValueA(HKEY_LOCAL_MACHINE, key.c_str(), "DependOnService", RRF_RT_REG_MULTI_SZ, nullptr, nullptr,
                   &size) != ERROR_SUCCESS) {
    return {};
  }
  std::vector<char> list(size + 2, '\0');
  if (RegGetValueA(HKEY_LOCAL_MACHINE, key.c_str(), "DependOnService", RRF_RT_REG_MULTI_SZ, nullptr, list.data(),
                   &size) != ERROR_SUCCESS) {
    return {};
  }
  std::vector<Text> names;
  for (const char* entry = list.data(); *entry; entry += lstrlenA(entry) + 1) names.emplace_back(entry);
  return names;
}

}  // namespace contract
