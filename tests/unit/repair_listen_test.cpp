// Moving Apache to another port: one Listen directive's port rewritten,
// each case's file compared whole; and the port chosen.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "file_edit_expectations.h"
#include "repair/listen_port.h"

namespace {

struct ListenCase {
  const char* what;
  Text content;
  int line;
  uint16_t port;
  ExpectedEdit expected;
};

TEST(MoveListenPort, ChangesOnlyThePort) {
  const ListenCase cases[] = {
      {"a bare port", "Listen 80\n", 1, 8080, Changed("Listen 8080\n", {{1, "Listen 80", "Listen 8080"}})},
      {"an IPv4 address and a protocol, CRLF", "ServerName x\r\nListen 0.0.0.0:80 http\r\nListen 443\r\n", 2, 8000,
       Changed("ServerName x\r\nListen 0.0.0.0:8000 http\r\nListen 443\r\n",
               {{2, "Listen 0.0.0.0:80 http", "Listen 0.0.0.0:8000 http"}})},
      {"an IPv6 address", "Listen [::]:80\n", 1, 8888, Changed("Listen [::]:8888\n", {{1, "Listen [::]:80", "Listen [::]:8888"}})},
      {"quotes, blanks and letter case stay", "\xEF\xBB\xBF  listen \t\"*:8080\"  https", 1, 81,
       Changed("\xEF\xBB\xBF  listen \t\"*:81\"  https", {{1, "  listen \t\"*:8080\"  https", "  listen \t\"*:81\"  https"}})},
      {"the port on the line a Listen continues onto", "# x\nListen \\\n  80\n", 2, 8081,
       Changed("# x\nListen \\\n  8081\n", {{3, "  80", "  8081"}})},
      {"already that port", "Listen 8080\n", 1, 8080, Unchanged()},
      {"a comment", "#Listen 80\n", 1, 8080, Refused(EditRefusalKind::NotTheLine, {1})},
      {"another directive", "ServerName localhost:80\n", 1, 8080, Refused(EditRefusalKind::NotTheLine, {1})},
      {"Listen without an argument", "Listen\n", 1, 8080, Refused(EditRefusalKind::NotTheLine, {1})},
      {"a line a Listen continues onto", "Listen \\\n80\n", 2, 8080, Refused(EditRefusalKind::NotTheLine, {2})},
      {"a port's name", "Listen 0.0.0.0:http\n", 1, 8080, Refused(EditRefusalKind::ValueNotUnderstood, {1})},
      {"no address before the colon", "Listen :80\n", 1, 8080, Refused(EditRefusalKind::ValueNotUnderstood, {1})},
      {"a port over 65535", "Listen 70000\n", 1, 8080, Refused(EditRefusalKind::ValueNotUnderstood, {1})},
      {"an IPv6 address without brackets", "Listen ::1:80\n", 1, 8080, Refused(EditRefusalKind::ValueNotUnderstood, {1})},
      {"beyond the file", "Listen 80\n", 2, 8080, Refused(EditRefusalKind::LineNotFound)},
      {"port 0", "Listen 80\n", 1, 0, Refused(EditRefusalKind::PortNotValid)},
  };
  for (const ListenCase& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectEdit(MoveListenPort(c.content, c.line, c.port), c.expected);
  }
}

TEST(FirstFreeFallbackPort, TakesTheFirstPortNothingListensOn) {
  struct PortCase {
    std::vector<uint16_t> listening;
    std::optional<uint16_t> port;
  };
  const PortCase cases[] = {
      {{}, 8080},
      {{80, 443, 3306}, 8080},
      {{8080}, 8000},
      {{8000, 8080}, 8888},
      {{8080, 8000, 8888}, 8081},
      {{8081, 8888, 8000, 8080}, std::nullopt},
  };
  for (const PortCase& c : cases) EXPECT_EQ(FirstFreeFallbackPort(c.listening), c.port);
}

}  // namespace
