// The service-manager seam on advapi32's ANSI calls. Every variable-size
// record is read through ReadSized (a buffer of a usual size first, the
// reported size only when that is too small); an empty text crosses as a
// null pointer; scm::Handle owns every SC_HANDLE. A failure is read from
// GetLastError right after the call that failed and returned with it.
#include <windows.h>

#include <type_traits>
#include <vector>

// The seam's own names, not the A/W macros of <windows.h>.
#undef OpenService
#undef CreateService
#undef StartService

#include "svcctl/scm.h"

namespace {

// The failure of the call that has just failed.
CallResult Failed() { return CallResult::Failure(GetLastError()); }

// Under Wine, calls that threads of one program make to the manager at the
// same time now and then fail with 6 (an invalid handle) although their
// handles are good: measured under the emulated 32-bit runner, 1.6% of the
// calls of two threads that only read, and starts and stops among them;
// none with one thread, none when the calls take turns. So the calls take
// turns. A call waits for its turn at most kLongestTurnWaitMs: the manager
// holds a start for up to 30 s while a service program does not connect,
// and the window's status tick must not wait that long; a call that goes on
// without its turn and fails with 6 is made again (a handle that really is
// invalid fails the same way every time). `call` returns a BOOL or a
// handle and leaves its failure in GetLastError.
constexpr DWORD kLongestTurnWaitMs = 500;
constexpr int kTriesAgainstLostCalls = 3;

HANDLE Turn() {
  static const HANDLE turn = CreateMutexA(nullptr, FALSE, nullptr);
  return turn;
}

template <class Call>
auto InTurn(Call call) {
  const bool mine = WaitForSingleObject(Turn(), kLongestTurnWaitMs) == WAIT_OBJECT_0;
  decltype(call()) result{};
  DWORD error = 0;
  for (int tries = 1;; ++tries) {
    result = call();
    error = GetLastError();
    if (result || error != ERROR_INVALID_HANDLE || tries == kTriesAgainstLostCalls) break;
  }
  if (mine) ReleaseMutex(Turn());
  SetLastError(error);  // as the call left it
  return result;
}

// Done when the call returned TRUE, else its failure.
CallResult Checked(BOOL done) { return done ? CallResult() : Failed(); }

scm::Handle Wrap(SC_HANDLE raw) { return raw ? scm::Handle(raw) : scm::Handle::Failed(GetLastError()); }

SC_HANDLE Raw(const scm::Handle& handle) { return static_cast<SC_HANDLE>(handle.Raw()); }

// The platform's null for an empty text.
const char* OrNull(const Text& text) { return text.empty() ? nullptr : text.c_str(); }
char* OrNullMutable(Text& text) { return text.empty() ? nullptr : text.data(); }

Text Copy(const char* text) { return text ? Text(text) : Text(); }

scm::Status ToStatus(const SERVICE_STATUS& status) {
  return {status.dwServiceType,   status.dwCurrentState,           status.dwControlsAccepted,
          status.dwWin32ExitCode, status.dwServiceSpecificExitCode, status.dwCheckPoint,
          status.dwWaitHint};
}

scm::Status ToStatus(const SERVICE_STATUS_PROCESS& status) {
  return {status.dwServiceType,   status.dwCurrentState,           status.dwControlsAccepted,
          status.dwWin32ExitCode, status.dwServiceSpecificExitCode, status.dwCheckPoint,
          status.dwWaitHint};
}

// Room for most configurations and descriptions at the first call (a
// service's strings rarely take more than a few hundred bytes), and for the
// listings of a machine's services.
constexpr DWORD kUsualRecordSize = 1024;
constexpr DWORD kUsualListingSize = 64 * 1024;

// Reads a record of variable size: `call(buffer, size, &needed)` first into
// a zero-filled buffer of `usualSize`, and only when the platform reports
// that too small (insufficient buffer or more data) again into a larger
// zero-filled buffer. For a listing Windows reports what the entries left
// out still need, Wine the whole size; the buffer grows by the reported
// size, which is room enough for either. `read` sees the buffer only after
// a successful call and copies out what it needs before the buffer goes.
template <class Call, class Read>
CallResult ReadSized(DWORD usualSize, Call call, Read read) {
  std::vector<BYTE> buffer(usualSize);
  DWORD needed = 0;
  while (!InTurn([&] { return call(buffer.data(), static_cast<DWORD>(buffer.size()), &needed); })) {
    const DWORD error = GetLastError();
    if ((error != ERROR_INSUFFICIENT_BUFFER && error != ERROR_MORE_DATA) || needed == 0) {
      return CallResult::Failure(error);
    }
    buffer.assign(buffer.size() + needed, 0);
  }
  read(buffer.data());
  return CallResult();
}

template <class EntryType>
std::vector<scm::Entry> ToEntries(const BYTE* buffer, DWORD count) {
  std::vector<scm::Entry> entries;
  const auto* raw = reinterpret_cast<const EntryType*>(buffer);
  for (DWORD i = 0; i < count; ++i) {
    scm::Entry entry;
    entry.name = Copy(raw[i].lpServiceName);
    entry.displayName = Copy(raw[i].lpDisplayName);
    if constexpr (std::is_same_v<EntryType, ENUM_SERVICE_STATUS_PROCESSA>) {
      entry.status = ToStatus(raw[i].ServiceStatusProcess);
      entry.processId = raw[i].ServiceStatusProcess.dwProcessId;
    } else {
      entry.status = ToStatus(raw[i].ServiceStatus);
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

// Fills a listing from one of the enumeration calls: `call(buffer, size,
// &needed, &count)`. The count is kept also when the filling call fails.
template <class EntryType, class Call>
scm::Listing List(Call call) {
  scm::Listing listing;
  DWORD count = 0;
  listing.result = ReadSized(
      kUsualListingSize, [&](BYTE* buffer, DWORD size, DWORD* needed) { return call(buffer, size, needed, &count); },
      [&](const BYTE* buffer) { listing.entries = ToEntries<EntryType>(buffer, count); });
  listing.reportedCount = count;
  return listing;
}

}  // namespace

namespace scm {

bool CloseRawHandle(void* raw) {
  return InTurn([&] { return CloseServiceHandle(static_cast<SC_HANDLE>(raw)); }) != FALSE;
}

Handle OpenManager(uint32_t access) { return Wrap(InTurn([&] { return OpenSCManagerA(nullptr, nullptr, access); })); }

Handle OpenService(const Handle& manager, const Text& name, uint32_t access) {
  // A null name fails with ERROR_INVALID_ADDRESS (487) under Wine; Windows
  // refuses it too, so it goes through like any other name.
  return Wrap(InTurn([&] { return OpenServiceA(Raw(manager), OrNull(name), access); }));
}

Handle CreateService(const Handle& manager, const NewService& service) {
  return Wrap(InTurn([&] {
    return CreateServiceA(Raw(manager), OrNull(service.name), OrNull(service.displayName), service.desiredAccess,
                          service.serviceType, service.startType, service.errorControl, OrNull(service.binaryPath),
                          nullptr, nullptr, OrNull(service.dependencies), OrNull(service.account),
                          OrNull(service.password));
  }));
}

CallResult DeleteService(const Handle& service) {
  return Checked(InTurn([&] { return ::DeleteService(Raw(service)); }));
}

CallResult StartService(const Handle& service) {
  return Checked(InTurn([&] { return StartServiceA(Raw(service), 0, nullptr); }));
}

CallResult ControlService(const Handle& service, uint32_t control, Status& status) {
  SERVICE_STATUS raw{};
  if (!InTurn([&] { return ::ControlService(Raw(service), control, &raw); })) return Failed();
  status = ToStatus(raw);
  return CallResult();
}

CallResult QueryStatus(const Handle& service, Status& status) {
  SERVICE_STATUS raw{};
  if (!InTurn([&] { return QueryServiceStatus(Raw(service), &raw); })) return Failed();
  status = ToStatus(raw);
  return CallResult();
}

CallResult QueryStatusProcess(const Handle& service, Status& status, uint32_t& processId) {
  SERVICE_STATUS_PROCESS raw{};
  DWORD needed = 0;
  if (!InTurn([&] {
        return QueryServiceStatusEx(Raw(service), SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE*>(&raw), sizeof raw,
                                    &needed);
      })) {
    return Failed();
  }
  status = ToStatus(raw);
  processId = raw.dwProcessId;
  return CallResult();
}

CallResult QueryConfig(const Handle& service, Config& config) {
  return ReadSized(
      kUsualRecordSize, [&](BYTE* buffer, DWORD size, DWORD* needed) {
        return QueryServiceConfigA(Raw(service), reinterpret_cast<QUERY_SERVICE_CONFIGA*>(buffer), size,
                                   needed);
      },
      [&](const BYTE* buffer) {
        const auto* raw = reinterpret_cast<const QUERY_SERVICE_CONFIGA*>(buffer);
        config.serviceType = raw->dwServiceType;
        config.startType = raw->dwStartType;
        config.errorControl = raw->dwErrorControl;
        config.binaryPath = Copy(raw->lpBinaryPathName);
        config.loadOrderGroup = Copy(raw->lpLoadOrderGroup);
        config.dependencies.clear();
        for (const char* name = raw->lpDependencies; name && *name; name += lstrlenA(name) + 1) {
          config.dependencies += Text(name) + '\0';
        }
        config.serviceStartName = Copy(raw->lpServiceStartName);
        config.displayName = Copy(raw->lpDisplayName);
      });
}

CallResult QueryDescription(const Handle& service, Text& description) {
  return ReadSized(
      kUsualRecordSize, [&](BYTE* buffer, DWORD size, DWORD* needed) {
        return QueryServiceConfig2A(Raw(service), SERVICE_CONFIG_DESCRIPTION, buffer, size, needed);
      },
      [&](const BYTE* buffer) {
        description = Copy(reinterpret_cast<const SERVICE_DESCRIPTIONA*>(buffer)->lpDescription);
      });
}

CallResult ChangeDescription(const Handle& service, const Text& description) {
  // Never a null record: Wine dies on it. A null text inside leaves the
  // description as it is.
  Text copy = description;
  SERVICE_DESCRIPTIONA record{OrNullMutable(copy)};
  return Checked(InTurn([&] { return ChangeServiceConfig2A(Raw(service), SERVICE_CONFIG_DESCRIPTION, &record); }));
}

CallResult ChangeConfig(const Handle& service, uint32_t serviceType, uint32_t startType, uint32_t errorControl,
                        const Text& binaryPath) {
  return Checked(InTurn([&] {
    return ChangeServiceConfigA(Raw(service), serviceType, startType, errorControl, OrNull(binaryPath), nullptr,
                                nullptr, nullptr, nullptr, nullptr, nullptr);
  }));
}

CallResult GetDisplayName(const Handle& manager, const Text& keyName, uint32_t capacity, Text& displayName) {
  // The length that the call writes back is not trusted (Wine reports twice
  // the characters and leaves it alone on success): the text ends at its NUL.
  std::vector<char> buffer(capacity + 1, '\0');
  DWORD size = capacity;
  const auto read = [&] {
    size = capacity;
    return GetServiceDisplayNameA(Raw(manager), OrNull(keyName), buffer.data(), &size);
  };
  if (!InTurn(read)) return Failed();
  displayName = buffer.data();
  return CallResult();
}

CallResult GetKeyName(const Handle& manager, const Text& displayName, Text& keyName) {
  DWORD size = 0;
  GetServiceKeyNameA(Raw(manager), OrNull(displayName), nullptr, &size);
  std::vector<char> buffer(size + 1, '\0');
  const DWORD capacity = size;
  const auto read = [&] {
    size = capacity;
    return GetServiceKeyNameA(Raw(manager), OrNull(displayName), buffer.data(), &size);
  };
  if (!InTurn(read)) return Failed();
  keyName = buffer.data();
  return CallResult();
}

Listing EnumServices(const Handle& manager, uint32_t serviceType, uint32_t stateFilter) {
  // The resume handle stays null: Wine never advances it, so everything is
  // read in the one full-size call.
  return List<ENUM_SERVICE_STATUSA>([&](BYTE* buffer, DWORD size, DWORD* needed, DWORD* count) {
    return EnumServicesStatusA(Raw(manager), serviceType, stateFilter,
                               reinterpret_cast<ENUM_SERVICE_STATUSA*>(buffer), size, needed, count, nullptr);
  });
}

Listing EnumServicesWithProcess(const Handle& manager, uint32_t serviceType, uint32_t stateFilter) {
  return List<ENUM_SERVICE_STATUS_PROCESSA>([&](BYTE* buffer, DWORD size, DWORD* needed, DWORD* count) {
    return EnumServicesStatusExA(Raw(manager), SC_ENUM_PROCESS_INFO, serviceType, stateFilter, buffer, size, needed,
                                 count, nullptr, nullptr);
  });
}

Listing EnumDependents(const Handle& service, uint32_t stateFilter) {
  return List<ENUM_SERVICE_STATUSA>([&](BYTE* buffer, DWORD size, DWORD* needed, DWORD* count) {
    return EnumDependentServicesA(Raw(service), stateFilter, reinterpret_cast<ENUM_SERVICE_STATUSA*>(buffer), size,
                                  needed, count);
  });
}

}  // namespace scm
