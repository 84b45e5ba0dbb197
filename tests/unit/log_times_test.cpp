// The time stamps of Apache's and MySQL's error log lines, and comparing
// stamps written with different UTC offsets.
#include <gtest/gtest.h>

#include <ostream>

#include "servers/log_times.h"

void PrintTo(const LogTime& t, std::ostream* os) {
  *os << t.year << '-' << t.month << '-' << t.day << ' ' << t.hour << ':' << t.minute << ':' << t.second << '.'
      << t.microsecond;
  if (t.utcOffsetMinutes) *os << " UTC" << (*t.utcOffsetMinutes >= 0 ? "+" : "") << *t.utcOffsetMinutes << "min";
}

namespace {

LogTime Time(int year, int month, int day, int hour, int minute, int second, int microsecond = 0,
             std::optional<int> utcOffsetMinutes = std::nullopt) {
  return LogTime{year, month, day, hour, minute, second, microsecond, utcOffsetMinutes};
}

struct StampCase {
  const char* line;
  std::optional<LogTime> expected;
};

TEST(ApacheLineTime, Apache22And24Stamps) {
  const StampCase cases[] = {
      {"[Sun Dec 13 04:32:08.123456 2026] [mpm_winnt:notice] [pid 1234:tid 560] AH00455: Apache/2.4.39 (Win64) "
       "configured -- resuming normal operations",
       Time(2026, 12, 13, 4, 32, 8, 123456)},
      {"[Sun Dec 13 04:32:08 2026] [error] [client 127.0.0.1] File does not exist: C:/x/htdocs/favicon.ico",
       Time(2026, 12, 13, 4, 32, 8)},
      {"[Wed Mar 03 23:59:59.000001 2027] [core:error] x", Time(2027, 3, 3, 23, 59, 59, 1)},  // zero-padded day
      {"[Wed Mar  3 23:59:59 2027] [error] x", Time(2027, 3, 3, 23, 59, 59)},                // space-padded day
      {"[Mon Feb 29 00:00:00.5 2028]", Time(2028, 2, 29, 0, 0, 0, 500000)},                    // leap day, short fraction
      {"[2026-12-13 04:32:08.123456] [core:error] x", Time(2026, 12, 13, 4, 32, 8, 123456)},   // ErrorLogFormat %{cu}t
      {"AH00526: Syntax error on line 52 of C:/x/conf/httpd.conf:", std::nullopt},
      {"Invalid command 'Foo', perhaps misspelled", std::nullopt},
      {"[Sun Dec 13 04:32:08 2026", std::nullopt},       // no closing bracket
      {"[Sun Foo 13 04:32:08 2026] x", std::nullopt},    // no month
      {"[Tue Feb 29 04:32:08 2027] x", std::nullopt},    // no such day
      {"[Sun Dec 13 24:32:08 2026] x", std::nullopt},    // no such hour
      {"[Sun Dec 13 04:32 2026] x", std::nullopt},       // no seconds
      {"[Sun Dec 13 04:32:08. 2026] x", std::nullopt},   // a point without a fraction
      {"[Sun Dec 13 04:32:08.123456 26] x", std::nullopt},
      {"", std::nullopt},
      {"[", std::nullopt},
  };
  for (const StampCase& c : cases) EXPECT_EQ(ApacheLineTime(c.line), c.expected) << c.line;
}

TEST(MySqlLineTime, StampsOfMySql50To80) {
  const StampCase cases[] = {
      {"2026-12-13T04:32:08.123456Z 0 [ERROR] [MY-010262] [Server] Can't start server: Bind on TCP/IP port",
       Time(2026, 12, 13, 4, 32, 8, 123456, 0)},
      {"2026-12-13T12:32:08.123456+08:00 0 [Note] mysqld: ready for connections.",
       Time(2026, 12, 13, 12, 32, 8, 123456, 8 * 60)},
      {"2026-12-13T01:02:03.000004-05:30 1 [Warning] x", Time(2026, 12, 13, 1, 2, 3, 4, -(5 * 60 + 30))},
      {"2026-12-13 04:32:08 1234 [ERROR] Can't start server: Bind on TCP/IP port: No such file or directory",
       Time(2026, 12, 13, 4, 32, 8)},  // 5.6
      {"2013-05-15 13:44:29 1a2c InnoDB: Error: unable to create temporary file", Time(2013, 5, 15, 13, 44, 29)},
      {"161213  4:32:08 [ERROR] Aborting", Time(2016, 12, 13, 4, 32, 8)},           // 5.1/5.5, hour padded
      {"161213 14:32:08  InnoDB: Starting shutdown...", Time(2016, 12, 13, 14, 32, 8)},
      {"061213 04:32:08 [Note] C:\\mysql\\bin\\mysqld-nt: Shutdown complete", Time(2006, 12, 13, 4, 32, 8)},
      {"991231 23:59:59 [Note] x", Time(1999, 12, 31, 23, 59, 59)},
      {"161213  4:32:08", Time(2016, 12, 13, 4, 32, 8)},  // a stamp and nothing after it
      {"InnoDB: Operating system error number 2 in a file operation.", std::nullopt},
      {"2026-12-13T04:32:08.123456Z0 [ERROR] x", std::nullopt},  // no space after the stamp
      {"2026-12-13T04:32:08.123456+8:00 0 x", std::nullopt},
      {"2026-13-13T04:32:08Z 0 x", std::nullopt},
      {"2026-02-30 04:32:08 1 x", std::nullopt},
      {"161313  4:32:08 [ERROR] x", std::nullopt},
      {"161213 4:32:8 [ERROR] x", std::nullopt},
      {"16121  4:32:08 x", std::nullopt},
      {"[Sun Dec 13 04:32:08 2026] [error] x", std::nullopt},  // Apache's
      {"", std::nullopt},
  };
  for (const StampCase& c : cases) EXPECT_EQ(MySqlLineTime(c.line), c.expected) << c.line;
}

TEST(AtUtcOffset, TheSameMomentWrittenElsewhere) {
  // Back across a year's end, forward across a leap day; a half-hour offset.
  EXPECT_EQ(AtUtcOffset(Time(2027, 1, 1, 3, 15, 0, 7, 8 * 60), 0), Time(2026, 12, 31, 19, 15, 0, 7, 0));
  EXPECT_EQ(AtUtcOffset(Time(2028, 2, 28, 20, 0, 0, 0, 0), 8 * 60), Time(2028, 2, 29, 4, 0, 0, 0, 8 * 60));
  EXPECT_EQ(AtUtcOffset(Time(2026, 3, 1, 0, 10, 0, 0, 5 * 60 + 30), 0), Time(2026, 2, 28, 18, 40, 0, 0, 0));
  // A local time has no offset to convert from.
  EXPECT_EQ(AtUtcOffset(Time(2026, 12, 13, 4, 32, 8), 0), Time(2026, 12, 13, 4, 32, 8));
}

TEST(IsEarlierMoment, ComparesMomentsAcrossOffsetsAndFieldsOtherwise) {
  const LogTime utc = Time(2026, 12, 13, 4, 32, 8, 0, 0);
  const LogTime beijing = Time(2026, 12, 13, 12, 32, 8, 1, 8 * 60);  // one microsecond after `utc`
  EXPECT_TRUE(IsEarlierMoment(utc, beijing));
  EXPECT_FALSE(IsEarlierMoment(beijing, utc));
  EXPECT_FALSE(IsEarlierMoment(utc, Time(2026, 12, 13, 12, 32, 8, 0, 8 * 60)));  // the same moment
  // One side in local time: compared as written.
  EXPECT_TRUE(IsEarlierMoment(Time(2026, 12, 13, 4, 32, 8), Time(2026, 12, 13, 4, 32, 8, 1, 8 * 60)));
  EXPECT_FALSE(IsEarlierMoment(Time(2026, 12, 13, 12, 0, 0, 0, 8 * 60), Time(2026, 12, 13, 5, 0, 0)));
}

}  // namespace

namespace {

TEST(LogTimeOfUtcSeconds, CalendarFromSeconds) {
  const LogTime start = LogTimeOfUtcSeconds(1'800'000'000);  // 2027-01-15 08:00:00 UTC
  EXPECT_EQ(start.year, 2027);
  EXPECT_EQ(start.month, 1);
  EXPECT_EQ(start.day, 15);
  EXPECT_EQ(start.hour, 8);
  EXPECT_EQ(start.minute, 0);
  EXPECT_EQ(start.utcOffsetMinutes, 0);
  const LogTime leap = LogTimeOfUtcSeconds(951'782'399);  // 2000-02-28 23:59:59
  EXPECT_EQ(leap.month, 2);
  EXPECT_EQ(leap.day, 28);
  EXPECT_EQ(leap.second, 59);
  const LogTime local = AtUtcOffset(LogTimeOfUtcSeconds(1'800'000'000 + 16 * 3600), 480);  // +08:00
  EXPECT_EQ(local.day, 16);
  EXPECT_EQ(local.hour, 8);
  EXPECT_EQ(LogTimeOfUtcSeconds(-1).year, 1969);
}

}  // namespace
