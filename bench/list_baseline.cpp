// The baseline of `vemtra-svc list --all`: exactly the platform calls that
// the command line makes, in the same order, with nothing around them: the
// full-access manager, the listing into a buffer of the usual size, and per
// service a full-access open, the configuration and the description read
// through that handle into buffers of the usual size (each grown only when
// the manager says so), the close, and the dispatch of pending messages.
// It prints the same table.
#include <windows.h>

#include <vector>

#include "bench_output.h"
#include "svcctl/service_labels.h"

namespace {

void DispatchPending() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

// The sizes of the first read as the library makes it.
constexpr DWORD kUsualRecordSize = 1024;
constexpr DWORD kUsualListingSize = 64 * 1024;

// `call(buffer, size, &needed)` into a zero-filled buffer of `size`, grown
// by what the manager reports until it fits.
template <class Call>
bool Read(std::vector<BYTE>& buffer, DWORD size, Call call) {
  buffer.assign(size, 0);
  DWORD needed = 0;
  while (!call(buffer.data(), static_cast<DWORD>(buffer.size()), &needed)) {
    DWORD error = GetLastError();
    if ((error != ERROR_INSUFFICIENT_BUFFER && error != ERROR_MORE_DATA) || needed == 0) return false;
    buffer.assign(buffer.size() + needed, 0);
  }
  return true;
}

}  // namespace

int main() {
  DWORD mode = 0;
  GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode);
  GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode);

  std::vector<bench::ListedService> listed;
  SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  if (!manager) return 1;
  DWORD count = 0;
  std::vector<BYTE> buffer;
  if (!Read(buffer, kUsualListingSize, [&](BYTE* data, DWORD size, DWORD* needed) {
        return EnumServicesStatusA(manager, SERVICE_WIN32, SERVICE_STATE_ALL,
                                   reinterpret_cast<ENUM_SERVICE_STATUSA*>(data), size, needed, &count, nullptr);
      })) {
    CloseServiceHandle(manager);
    return 1;
  }
  const auto* entries = reinterpret_cast<const ENUM_SERVICE_STATUSA*>(buffer.data());
  std::vector<BYTE> config;
  std::vector<BYTE> description;
  for (DWORD i = 0; i < count; ++i) {
    bench::ListedService s;
    s.name = entries[i].lpServiceName;
    s.displayName = entries[i].lpDisplayName;
    SC_HANDLE service = OpenServiceA(manager, entries[i].lpServiceName, SERVICE_ALL_ACCESS);
    if (service && Read(config, kUsualRecordSize, [&](BYTE* data, DWORD size, DWORD* needed) {
          return QueryServiceConfigA(service, reinterpret_cast<QUERY_SERVICE_CONFIGA*>(data), size, needed);
        })) {
      const auto* c = reinterpret_cast<const QUERY_SERVICE_CONFIGA*>(config.data());
      if (Read(description, kUsualRecordSize, [&](BYTE* data, DWORD size, DWORD* needed) {
            return QueryServiceConfig2A(service, SERVICE_CONFIG_DESCRIPTION, data, size, needed);
          })) {
        const char* text = reinterpret_cast<SERVICE_DESCRIPTIONA*>(description.data())->lpDescription;
        if (text) s.description = text;
      }
      s.stateText = StateLabel(static_cast<int32_t>(entries[i].ServiceStatus.dwCurrentState));
      s.binaryPath = c->lpBinaryPathName ? c->lpBinaryPathName : "";
      s.startTypeText = StartTypeLabel(StartTypeCode(c->dwStartType, entries[i].ServiceStatus.dwServiceType));
      std::string account = c->lpServiceStartName ? c->lpServiceStartName : "";
      s.accountText = AccountLabel(account, ToUpper(account));
    }
    if (service) CloseServiceHandle(service);
    DispatchPending();
    listed.push_back(std::move(s));
  }
  CloseServiceHandle(manager);
  bench::PrintList(listed);
  return 0;
}
