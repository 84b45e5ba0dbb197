// The time stamps that begin the lines of the servers' error logs, read as
// written: a stamp is in the log's own clock (local time, or UTC with an
// offset when the line says so); nothing here knows the machine's zone.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string_view>

struct LogTime {
  int year = 0;
  int month = 0;  // 1..12
  int day = 0;    // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int microsecond = 0;
  std::optional<int> utcOffsetMinutes;  // minutes east of UTC; 0 for "Z"; none: local time
  // Field by field, the offset last: right for times of one clock.
  // IsEarlierMoment compares times written with different offsets.
  friend auto operator<=>(const LogTime&, const LogTime&) = default;
};

// Apache 2.2/2.4: "[Sun Dec 13 04:32:08.123456 2026] [core:error] ...",
// "[Sun Dec 13 04:32:08 2026] [error] ..." (the day zero- or
// space-padded) and the compact "[2026-12-13 04:32:08.123456] ...".
// Nothing for a line that does not begin with a valid stamp.
std::optional<LogTime> ApacheLineTime(std::string_view line);

// MySQL 5.7/8.0: "2026-12-13T04:32:08.123456Z 0 [ERROR] ..." or with an
// offset ("...+08:00 ..."); 5.6: "2026-12-13 04:32:08 1234 [ERROR] ...";
// 5.0 to 5.5: "161213  4:32:08 [ERROR] ..." and "161213 04:32:08 InnoDB:
// ..." (yymmdd, the hour space-padded). The stamp must be followed by a
// space, a tab or the end of the line.
std::optional<LogTime> MySqlLineTime(std::string_view line);

// A moment given in seconds since 1970-01-01 UTC, written in UTC (offset 0).
LogTime LogTimeOfUtcSeconds(int64_t utcSeconds);

// The same moment written with another UTC offset (minutes east of UTC);
// a local time (without an offset) is returned as it is.
LogTime AtUtcOffset(const LogTime& time, int offsetMinutes);

// Whether `time` comes before `other`: as moments when both carry a UTC
// offset, else by their fields as written (one clock assumed).
bool IsEarlierMoment(const LogTime& time, const LogTime& other);
