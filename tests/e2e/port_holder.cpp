#include "port_holder.h"

#include <string>

#include "e2e_env.h"
#include "ui_driver.h"
#include "wine_test_support.h"

namespace e2e {

namespace {

constexpr DWORD kHoldTimeoutMs = 15000;

}  // namespace

PortHolder::PortHolder(uint16_t port) {
  static int count = 0;
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  const std::string report = std::string(temp) + "vemtra-hold-port-" + std::to_string(GetCurrentProcessId()) + "-" +
                             std::to_string(++count) + ".txt";
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  win32::KernelHandle out(CreateFileA(report.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                      CREATE_ALWAYS, 0, nullptr));
  std::string commandLine = "\"" + Env().bundleProgramDir + "\\vemtra-hold-port.exe\" " + std::to_string(port);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = out.Get();
  startup.hStdError = out.Get();
  PROCESS_INFORMATION started{};
  if (CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                     &started)) {
    process_.Reset(started.hProcess);
    CloseHandle(started.hThread);
    ok_ = uidriver::WaitUntil(
        [&] { return wine_test::ReadWholeFile(report).value_or("").find("holding port") != std::string::npos; },
        kHoldTimeoutMs);
  }
  out.Reset();
  DeleteFileA(report.c_str());
}

void PortHolder::Release() {
  if (!process_.IsValid()) return;
  TerminateProcess(process_.Get(), 0);
  WaitForSingleObject(process_.Get(), kHoldTimeoutMs);
  process_.Reset();
}

}  // namespace e2e
