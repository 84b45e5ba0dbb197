// The Windows event log on the real system: the newest records of the
// System or Application log, read backwards, with their insertion strings.
#include <windows.h>

#include <vector>

#include "support/machine.h"

namespace {

// An event log opened for reading, closed when its owner goes.
class EventLogHandle {
 public:
  explicit EventLogHandle(const char* name) : handle_(OpenEventLogA(nullptr, name)) {}
  EventLogHandle(const EventLogHandle&) = delete;
  EventLogHandle& operator=(const EventLogHandle&) = delete;
  ~EventLogHandle() {
    if (handle_) CloseEventLog(handle_);
  }
  HANDLE Get() const { return handle_; }

 private:
  HANDLE handle_;
};

// The record's source name and insertion strings, each bounded by the
// record's own length.
EventRecord RecordOf(const EVENTLOGRECORD& raw) {
  EventRecord record;
  record.time = raw.TimeGenerated;
  record.eventId = raw.EventID & 0xFFFF;
  record.type = raw.EventType;
  const char* bytes = reinterpret_cast<const char*>(&raw);
  const char* end = bytes + raw.Length;
  const char* source = bytes + sizeof(EVENTLOGRECORD);
  auto stringAt = [&](const char* at) {
    const char* stop = at;
    while (stop < end && *stop) ++stop;
    return Text(at, stop);
  };
  if (source < end) record.source = stringAt(source);
  const char* next = bytes + raw.StringOffset;
  for (WORD i = 0; i < raw.NumStrings && next < end; ++i) {
    Text text = stringAt(next);
    next += text.size() + 1;
    record.strings.push_back(std::move(text));
  }
  return record;
}

}  // namespace

std::vector<EventRecord> RecentEvents(EventLogName log, size_t maxRecords) {
  std::vector<EventRecord> records;
  EventLogHandle handle(log == EventLogName::System ? "System" : "Application");
  if (!handle.Get()) return records;
  std::vector<char> buffer(64 * 1024);
  while (records.size() < maxRecords) {
    DWORD read = 0;
    DWORD needed = 0;
    if (!ReadEventLogA(handle.Get(), EVENTLOG_SEQUENTIAL_READ | EVENTLOG_BACKWARDS_READ, 0, buffer.data(),
                       static_cast<DWORD>(buffer.size()), &read, &needed)) {
      if (GetLastError() == ERROR_INSUFFICIENT_BUFFER && needed > buffer.size() && needed < (1u << 24)) {
        buffer.resize(needed);
        continue;
      }
      break;  // the end of the log, or it cannot be read
    }
    for (DWORD at = 0; at + sizeof(EVENTLOGRECORD) <= read && records.size() < maxRecords;) {
      const auto& raw = *reinterpret_cast<const EVENTLOGRECORD*>(buffer.data() + at);
      if (raw.Length < sizeof(EVENTLOGRECORD) || at + raw.Length > read) break;
      records.push_back(RecordOf(raw));
      at += raw.Length;
    }
    if (read == 0) break;
  }
  return records;
}
