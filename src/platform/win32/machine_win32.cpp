// The diagnosis's view of the machine on the real system: the TCP listener
// tables of IP Helper, the process list, the system's message texts.
#include <winsock2.h>
#include <ws2ipdef.h>
#include <windows.h>
#include <iphlpapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <vector>

#include "platform/win32/code_pages.h"
#include "platform/win32/kernel_handle.h"
#include "platform/win32/system_library.h"
#include "support/machine.h"

namespace {

uint16_t PortOf(DWORD networkOrderPort) {
  return static_cast<uint16_t>(((networkOrderPort & 0xFF) << 8) | ((networkOrderPort >> 8) & 0xFF));
}

// IP Helper's GetExtendedTcpTable, loaded when the listeners are first
// asked for (the window needs it only for a tooltip). Null when it cannot be
// loaded.
using GetExtendedTcpTableCall = decltype(&GetExtendedTcpTable);
GetExtendedTcpTableCall ExtendedTcpTable() {
  static const auto call = win32::SystemFunction<GetExtendedTcpTableCall>("iphlpapi.dll", "GetExtendedTcpTable");
  return call;
}

// One family's listeners (MIB_TCPTABLE_OWNER_PID or MIB_TCP6TABLE_OWNER_PID)
// into `table`; false when the table cannot be read.
template <class Table>
bool AddListeners(ULONG family, ListenerTable& table) {
  const GetExtendedTcpTableCall GetExtendedTcpTable = ExtendedTcpTable();
  if (!GetExtendedTcpTable) return false;
  DWORD size = 0;
  GetExtendedTcpTable(nullptr, &size, FALSE, family, TCP_TABLE_OWNER_PID_LISTENER, 0);
  // The table may grow between the calls: some room to spare, and a retry.
  for (int attempt = 0; attempt < 3; ++attempt) {
    size += 1024;
    std::vector<BYTE> buffer(size);
    const DWORD result = GetExtendedTcpTable(buffer.data(), &size, FALSE, family, TCP_TABLE_OWNER_PID_LISTENER, 0);
    if (result == ERROR_INSUFFICIENT_BUFFER) continue;
    if (result != NO_ERROR) return false;
    const auto* rows = reinterpret_cast<const Table*>(buffer.data());
    for (DWORD i = 0; i < rows->dwNumEntries; ++i) {
      table.listeners.push_back({PortOf(rows->table[i].dwLocalPort), rows->table[i].dwOwningPid});
    }
    return true;
  }
  return false;
}

Text ProgramFromProcessList(uint32_t processId) {
  win32::KernelHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot.IsValid()) return Text();
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(snapshot.Get(), &entry); more; more = Process32Next(snapshot.Get(), &entry)) {
    if (entry.th32ProcessID == processId) return entry.szExeFile;
  }
  return Text();
}

}  // namespace

ListenerTable ListeningTcpSockets() {
  ListenerTable table;
  table.ok = AddListeners<MIB_TCPTABLE_OWNER_PID>(AF_INET, table);
  // IPv6 may be missing from the system; its table is read when it can be.
  AddListeners<MIB_TCP6TABLE_OWNER_PID>(AF_INET6, table);
  return table;
}

Text ProcessProgram(uint32_t processId) {
  if (processId == 0) return Text();
  win32::KernelHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
  if (process.IsValid()) {
    char path[MAX_PATH * 2] = {};
    DWORD length = sizeof path;
    if (QueryFullProcessImageNameA(process.Get(), 0, path, &length)) return Text(path, length);
  }
  // A process of another user or of the system: its name from the list.
  return ProgramFromProcessList(processId);
}

Text SystemErrorText(uint32_t code) {
  char* message = nullptr;
  const DWORD length =
      FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, code, 0, reinterpret_cast<char*>(&message), 0, nullptr);
  if (length == 0 || !message) return Text();
  Text text(message, length);
  LocalFree(message);
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

Text AnsiFromUtf8(const Text& text) {
  const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) return text;
  const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0);
  if (length <= 0) return text;
  return win32::FromWide(win32::ToWide(text, CP_UTF8), CP_ACP);
}

std::optional<Text> AnsiFromUtf8Exactly(std::string_view utf8) {
  if (utf8.empty()) return Text();
  const int wideLength =
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  if (wideLength <= 0) return std::nullopt;
  std::wstring wide(static_cast<size_t>(wideLength), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), wide.data(), wideLength);
  BOOL usedDefault = FALSE;
  const int length = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), wideLength, nullptr, 0, nullptr,
                                         &usedDefault);
  if (length <= 0 || usedDefault) return std::nullopt;
  Text ansi(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), wideLength, ansi.data(), length, nullptr,
                      &usedDefault);
  if (usedDefault) return std::nullopt;
  return ansi;
}

std::u16string ToUtf16(const Text& ansi) {
  const std::wstring wide = win32::ToWide(ansi, CP_ACP);
  return std::u16string(wide.begin(), wide.end());
}

SystemInfo ReadSystemInfo() {
  SystemInfo info;
  char path[MAX_PATH + 1] = {};
  if (UINT length = GetWindowsDirectoryA(path, MAX_PATH); length > 0 && length < MAX_PATH) info.windowsFolder = path;
  if (UINT length = GetSystemDirectoryA(path, MAX_PATH); length > 0 && length < MAX_PATH) info.systemFolder = path;
  BOOL wow64 = FALSE;
  IsWow64Process(GetCurrentProcess(), &wow64);
  info.windowsIs64Bit = sizeof(void*) == 8 || wow64;
  if (wow64) {
    // A 32-bit program on 64-bit Windows sees SysWOW64 as its system
    // folder; native programs load from the real System32.
    info.system32BitFolder = info.systemFolder;
    info.systemFolder = info.windowsFolder + "\\System32";
  } else if (info.windowsIs64Bit) {
    if (UINT length = GetSystemWow64DirectoryA(path, MAX_PATH); length > 0 && length < MAX_PATH) {
      info.system32BitFolder = path;
    }
  } else {
    info.system32BitFolder = info.systemFolder;
  }
  char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD nameLength = sizeof name;
  if (GetComputerNameA(name, &nameLength)) info.computerName.assign(name, nameLength);
  return info;
}

Text ExpandEnvironment(const Text& text) {
  const DWORD needed = ExpandEnvironmentStringsA(text.c_str(), nullptr, 0);
  if (needed == 0) return text;
  std::vector<char> expanded(needed + 1);
  const DWORD written = ExpandEnvironmentStringsA(text.c_str(), expanded.data(), needed + 1);
  if (written == 0 || written > needed + 1) return text;
  return Text(expanded.data());
}

std::optional<Text> EnvironmentVariable(const Text& name) {
  const DWORD needed = GetEnvironmentVariableA(name.c_str(), nullptr, 0);
  if (needed == 0) return std::nullopt;
  std::vector<char> value(needed + 1);
  const DWORD length = GetEnvironmentVariableA(name.c_str(), value.data(), needed + 1);
  if (length > needed) return std::nullopt;
  return Text(value.data(), length);
}

WallClock ReadWallClock() {
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  const uint64_t ticks = (static_cast<uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  constexpr uint64_t kTicksFrom1601To1970 = 116444736000000000ULL;
  WallClock clock;
  clock.utcSeconds = static_cast<int64_t>((ticks - kTicksFrom1601To1970) / 10000000ULL);
  TIME_ZONE_INFORMATION zone{};
  const DWORD kind = GetTimeZoneInformation(&zone);
  LONG bias = zone.Bias;
  if (kind == TIME_ZONE_ID_DAYLIGHT) bias += zone.DaylightBias;
  if (kind == TIME_ZONE_ID_STANDARD) bias += zone.StandardBias;
  clock.utcOffsetMinutes = -static_cast<int32_t>(bias);
  return clock;
}
