#include "servers/log_times.h"

#include <array>
#include <cstdint>
#include <tuple>

namespace {

// Reads a stamp left to right; every step fails (returns false or nothing)
// without moving past the end.
class StampReader {
 public:
  explicit StampReader(std::string_view text) : text_(text) {}

  bool AtEnd() const { return at_ >= text_.size(); }
  char Peek() const { return AtEnd() ? '\0' : text_[at_]; }

  bool Take(char c) {
    if (Peek() != c) return false;
    ++at_;
    return true;
  }

  // Exactly `count` decimal digits.
  std::optional<int> Digits(size_t count) { return DigitsBetween(count, count); }

  // At least `fewest` and at most `most` decimal digits, as many as there are.
  std::optional<int> DigitsBetween(size_t fewest, size_t most) {
    int value = 0;
    size_t taken = 0;
    while (taken < most && IsDigit(Peek())) {
      value = value * 10 + (Peek() - '0');
      ++at_;
      ++taken;
    }
    if (taken < fewest) return std::nullopt;
    return value;
  }

  // A fraction of a second after '.', when there is one: up to nine digits,
  // the first six give the microseconds.
  bool Fraction(int& microsecond) {
    microsecond = 0;
    if (!Take('.')) return true;
    int scale = 100000;
    size_t taken = 0;
    while (taken < 9 && IsDigit(Peek())) {
      microsecond += (Peek() - '0') * scale;
      scale /= 10;
      ++at_;
      ++taken;
    }
    return taken > 0;
  }

  // One of `names` (three letters each, as written); its 0-based index.
  template <size_t N>
  std::optional<int> Name(const std::array<std::string_view, N>& names) {
    for (size_t i = 0; i < N; ++i) {
      if (text_.substr(at_, names[i].size()) == names[i]) {
        at_ += names[i].size();
        return static_cast<int>(i);
      }
    }
    return std::nullopt;
  }

  // The stamp ends here: a space, a tab or the end of the text follows.
  bool AtWordEnd() const { return AtEnd() || Peek() == ' ' || Peek() == '\t'; }

 private:
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

  std::string_view text_;
  size_t at_ = 0;
};

constexpr std::array<std::string_view, 12> kMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::array<std::string_view, 7> kDayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool IsValid(const LogTime& t) {
  if (t.year < 1970 || t.year > 9999 || t.month < 1 || t.month > 12) return false;
  if (t.day < 1 || t.day > DaysInMonth(t.year, t.month)) return false;
  if (t.hour > 23 || t.minute > 59 || t.second > 59) return false;
  return !t.utcOffsetMinutes || (*t.utcOffsetMinutes > -24 * 60 && *t.utcOffsetMinutes < 24 * 60);
}

std::optional<LogTime> IfValid(const LogTime& t) {
  if (!IsValid(t)) return std::nullopt;
  return t;
}

// "hh:mm:ss" with an optional fraction; the hour has `fewestHourDigits`
// to two digits.
bool ReadClock(StampReader& in, LogTime& t, size_t fewestHourDigits) {
  const auto hour = in.DigitsBetween(fewestHourDigits, 2);
  if (!hour || !in.Take(':')) return false;
  const auto minute = in.Digits(2);
  if (!minute || !in.Take(':')) return false;
  const auto second = in.Digits(2);
  if (!second) return false;
  t.hour = *hour;
  t.minute = *minute;
  t.second = *second;
  return in.Fraction(t.microsecond);
}

// "yyyy-mm-dd".
bool ReadIsoDate(StampReader& in, LogTime& t) {
  const auto year = in.Digits(4);
  if (!year || !in.Take('-')) return false;
  const auto month = in.Digits(2);
  if (!month || !in.Take('-')) return false;
  const auto day = in.Digits(2);
  if (!day) return false;
  t.year = *year;
  t.month = *month;
  t.day = *day;
  return true;
}

// "Z", "+hh:mm" or "-hh:mm"; nothing read when none is there.
bool ReadUtcOffset(StampReader& in, LogTime& t) {
  if (in.Take('Z')) {
    t.utcOffsetMinutes = 0;
    return true;
  }
  const char sign = in.Peek();
  if (sign != '+' && sign != '-') return true;
  in.Take(sign);
  const auto hours = in.Digits(2);
  if (!hours || !in.Take(':')) return false;
  const auto minutes = in.Digits(2);
  if (!minutes || *minutes > 59) return false;
  const int offset = *hours * 60 + *minutes;
  t.utcOffsetMinutes = sign == '-' ? -offset : offset;
  return true;
}

// "Sun Dec 13 04:32:08.123456 2026" (the day may be " 3", "03" or "3").
std::optional<LogTime> ReadCtimeStamp(StampReader& in) {
  LogTime t;
  if (!in.Name(kDayNames) || !in.Take(' ')) return std::nullopt;
  const auto month = in.Name(kMonthNames);
  if (!month || !in.Take(' ')) return std::nullopt;
  in.Take(' ');
  const auto day = in.DigitsBetween(1, 2);
  if (!day || !in.Take(' ') || !ReadClock(in, t, 2) || !in.Take(' ')) return std::nullopt;
  const auto year = in.Digits(4);
  if (!year) return std::nullopt;
  t.year = *year;
  t.month = *month + 1;
  t.day = *day;
  return t;
}

// Days from 1970-01-01 to the date (proleptic Gregorian calendar).
int64_t DaysFromCivil(int year, int month, int day) {
  const int64_t y = month <= 2 ? year - 1 : year;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yearOfEra = y - era * 400;
  const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

void CivilFromDays(int64_t days, LogTime& t) {
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t dayOfEra = days - era * 146097;
  const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int64_t monthIndex = (5 * dayOfYear + 2) / 153;
  t.day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
  t.month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
  t.year = static_cast<int>(yearOfEra + era * 400 + (t.month <= 2 ? 1 : 0));
}

auto ClockFields(const LogTime& t) {
  return std::tie(t.year, t.month, t.day, t.hour, t.minute, t.second, t.microsecond);
}

}  // namespace

std::optional<LogTime> ApacheLineTime(std::string_view line) {
  StampReader in(line);
  if (!in.Take('[')) return std::nullopt;
  std::optional<LogTime> t;
  if (line.size() > 1 && line[1] >= '0' && line[1] <= '9') {
    LogTime iso;
    if (ReadIsoDate(in, iso) && in.Take(' ') && ReadClock(in, iso, 2)) t = iso;
  } else {
    t = ReadCtimeStamp(in);
  }
  if (!t || !in.Take(']')) return std::nullopt;
  return IfValid(*t);
}

std::optional<LogTime> MySqlLineTime(std::string_view line) {
  StampReader in(line);
  LogTime t;
  const bool fourDigitYear = line.size() > 4 && line[4] == '-';
  if (fourDigitYear) {
    if (!ReadIsoDate(in, t)) return std::nullopt;
    if (in.Take('T')) {
      if (!ReadClock(in, t, 2) || !ReadUtcOffset(in, t)) return std::nullopt;
    } else if (!in.Take(' ') || !ReadClock(in, t, 2)) {
      return std::nullopt;
    }
  } else {
    const auto yy = in.Digits(2);
    const auto mm = in.Digits(2);
    const auto dd = in.Digits(2);
    if (!yy || !mm || !dd || !in.Take(' ')) return std::nullopt;
    in.Take(' ');  // the space that pads a one-digit hour
    if (!ReadClock(in, t, 1)) return std::nullopt;
    t.year = *yy >= 70 ? 1900 + *yy : 2000 + *yy;
    t.month = *mm;
    t.day = *dd;
  }
  if (!in.AtWordEnd()) return std::nullopt;
  return IfValid(t);
}

LogTime LogTimeOfUtcSeconds(int64_t utcSeconds) {
  const int64_t days = (utcSeconds >= 0 ? utcSeconds : utcSeconds - 86399) / 86400;
  const int64_t secondOfDay = utcSeconds - days * 86400;
  LogTime time;
  CivilFromDays(days, time);
  time.hour = static_cast<int>(secondOfDay / 3600);
  time.minute = static_cast<int>(secondOfDay / 60 % 60);
  time.second = static_cast<int>(secondOfDay % 60);
  time.utcOffsetMinutes = 0;
  return time;
}

LogTime AtUtcOffset(const LogTime& time, int offsetMinutes) {
  if (!time.utcOffsetMinutes) return time;
  LogTime shifted = time;
  const int64_t minutes = DaysFromCivil(time.year, time.month, time.day) * 1440 + time.hour * 60 + time.minute -
                          *time.utcOffsetMinutes + offsetMinutes;
  const int64_t days = (minutes >= 0 ? minutes : minutes - 1439) / 1440;
  const int64_t minuteOfDay = minutes - days * 1440;
  CivilFromDays(days, shifted);
  shifted.hour = static_cast<int>(minuteOfDay / 60);
  shifted.minute = static_cast<int>(minuteOfDay % 60);
  shifted.utcOffsetMinutes = offsetMinutes;
  return shifted;
}

bool IsEarlierMoment(const LogTime& time, const LogTime& other) {
  if (time.utcOffsetMinutes && other.utcOffsetMinutes && *time.utcOffsetMinutes != *other.utcOffsetMinutes) {
    return ClockFields(AtUtcOffset(time, *other.utcOffsetMinutes)) < ClockFields(other);
  }
  return ClockFields(time) < ClockFields(other);
}
