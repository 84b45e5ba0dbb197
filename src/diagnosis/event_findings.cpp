#include <string>

#include "diagnosis/finding_parts.h"
#include "servers/log_times.h"

namespace {

// How far back the logs are read.
constexpr size_t kSystemRecords = 400;
constexpr size_t kApplicationRecords = 400;
constexpr size_t kServerRecordsShown = 2;

const char kServiceControlManager[] = "Service Control Manager";

// The service manager's records that say a service failed, with the
// insertion string that holds the reason.
struct FailureEvent {
  uint32_t id;
  const char* what;
  int reasonString;  // -1: none
};
constexpr FailureEvent kFailureEvents[] = {
    {7000, "启动失败", 1},      {7009, "连接超时（程序没有向服务管理器报到）", -1},
    {7011, "响应超时", -1},     {7022, "启动时停住了", -1},
    {7023, "意外终止", 1},      {7024, "终止，服务专属错误", 1},
    {7031, "意外终止", -1},     {7034, "意外终止", -1},
};

const FailureEvent* FailureOf(const EventRecord& record) {
  for (const FailureEvent& failure : kFailureEvents) {
    if (failure.id == record.eventId) return &failure;
  }
  return nullptr;
}

bool NamesService(const EventRecord& record, const Text& name, const Text& displayName) {
  if (record.strings.empty()) return false;
  const Text first = ToUpper(record.strings[0]);
  return first == ToUpper(name) || (!displayName.empty() && first == ToUpper(displayName));
}

// The sources under which the server writes to the Application log.
bool IsServerSource(const ServerTraits& traits, const Text& source, const Text& name) {
  const Text upper = ToUpper(source);
  if (upper == ToUpper(name)) return true;
  for (const char* own : traits.eventSources) {
    if (own && upper == own) return true;
  }
  return false;
}

Text OneLine(const std::vector<Text>& strings) {
  Text joined;
  for (const Text& text : strings) joined = ConcatText(joined, joined.empty() || text.empty() ? "" : " ", text);
  Text line;
  for (char c : joined) {
    if (c == '\r') continue;
    line += c == '\n' ? ' ' : c;
  }
  return EscapeControlCharacters(line);
}

Text LocalTime(int64_t utcSeconds, const WallClock& clock) {
  const LogTime local = AtUtcOffset(LogTimeOfUtcSeconds(utcSeconds), clock.utcOffsetMinutes);
  auto two = [](int value) { return ConcatText(value < 10 ? "0" : "", Number(static_cast<uint64_t>(value))); };
  return ConcatText(Number(static_cast<uint64_t>(local.year)), "-", two(local.month), "-", two(local.day), " ",
                    two(local.hour), ":", two(local.minute), ":", two(local.second));
}

}  // namespace

int64_t AddEventFindings(const ServerTraits& traits, const Text& name, const Text& displayName, const WallClock& clock,
                         Findings& findings) {
  int64_t lastRecord = 0;
  for (const EventRecord& record : RecentEvents(EventLogName::System, kSystemRecords)) {
    if (CompareText(record.source, kServiceControlManager) != 0 || !NamesService(record, name, displayName)) continue;
    if (lastRecord == 0) lastRecord = record.time;
    const FailureEvent* failure = FailureOf(record);
    if (!failure) break;  // a newer record that is no failure (the service ran): the older ones are history
    Text reason;
    if (failure->reasonString >= 0 && static_cast<size_t>(failure->reasonString) < record.strings.size()) {
      reason = OneLine({record.strings[static_cast<size_t>(failure->reasonString)]});
    }
    AddFinding(findings, traits.subject, Severity::Problem, FindingCode::EventServiceManager,
                        ConcatText("Windows事件日志（系统）记下：", LocalTime(record.time, clock), " 服务", failure->what,
                                   reason.empty() ? Text() : ConcatText("：", reason), "。"),
                        {{EvidenceKey::Event, ConcatText(Number(record.eventId), " ", OneLine(record.strings))},
                         {EvidenceKey::EventTime, LocalTime(record.time, clock)}});
    break;
  }
  size_t shown = 0;
  for (const EventRecord& record : RecentEvents(EventLogName::Application, kApplicationRecords)) {
    if (shown == kServerRecordsShown) break;
    if (record.type != 1 || !IsServerSource(traits, record.source, name)) continue;
    if (lastRecord != 0 && record.time + kStartLeadSeconds < lastRecord) break;  // from before the last start
    AddFinding(findings, traits.subject, Severity::Problem, FindingCode::EventServer,
                        ConcatText("Windows事件日志（应用程序）里", traits.title, "写下的错误：",
                                   Shortened(OneLine(record.strings), 300)),
                        {{EvidenceKey::Event, OneLine(record.strings)}, {EvidenceKey::EventTime, LocalTime(record.time, clock)}});
    ++shown;
  }
  return lastRecord;
}
