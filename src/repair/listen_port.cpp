#include "repair/listen_port.h"

#include <algorithm>
#include <string>

#include "repair/apache_lines.h"
#include "repair/file_lines.h"
#include "servers/server_files.h"

namespace {

// Where the port stands in a Listen argument ("80", "0.0.0.0:8080",
// "[::]:80", "*:80"), as the reader takes it; nothing for an argument that
// is no address with a port of 1 to 65535.
struct PortPlace {
  size_t begin = 0;
  size_t end = 0;
  uint16_t port = 0;
};
std::optional<PortPlace> PortIn(std::string_view argument) {
  size_t begin = 0;
  if (!argument.empty() && argument[0] == '[') {
    const size_t close = FindText(argument, "]");
    if (close == Text::npos || close + 1 >= argument.size() || argument[close + 1] != ':') return std::nullopt;
    begin = close + 2;
  } else if (const size_t colon = argument.rfind(':'); colon != std::string_view::npos) {  // never a trail byte
    const std::string_view address = argument.substr(0, colon);
    if (address.empty() || address.find(':') != std::string_view::npos) return std::nullopt;
    begin = colon + 1;
  }
  const std::optional<uint16_t> port = PortNumber(argument.substr(begin));
  if (!port || *port == 0) return std::nullopt;
  return PortPlace{begin, argument.size(), *port};
}

}  // namespace

FileEdit MoveListenPort(std::string_view content, int line, uint16_t port) {
  if (HoldsNul(content)) return Refusal(EditRefusalKind::NotText);
  if (port == 0) return Refusal(EditRefusalKind::PortNotValid);
  const std::vector<PhysicalLine> physical = PhysicalLines(content);
  const std::optional<PhysicalLine> asked = LineNumbered(physical, line);
  if (!asked) return Refusal(EditRefusalKind::LineNotFound, std::to_string(line));
  const std::vector<ApacheLogicalLine> logical = ApacheLogicalLines(content);
  const auto found = std::find_if(logical.begin(), logical.end(), [&](const ApacheLogicalLine& l) { return l.number == line; });
  if (found == logical.end()) return Refusal(EditRefusalKind::NotTheLine, Text(), {{line, Text(asked->Text(content))}});
  const std::vector<ApacheWordSpan> words = ApacheWordSpans(found->text);
  const NumberedLine named{line, found->text};
  const bool isListen = words.size() >= 2 && words[0].quote == 0 &&
                        ToUpper(std::string_view(found->text).substr(words[0].begin, words[0].end - words[0].begin)) == "LISTEN";
  if (!isListen) return Refusal(EditRefusalKind::NotTheLine, Text(), {named});
  const ApacheWordSpan& argument = words[1];
  const std::string_view written = std::string_view(found->text).substr(argument.contentBegin, argument.contentEnd - argument.contentBegin);
  const std::optional<PortPlace> place = PortIn(written);
  if (!place) return Refusal(EditRefusalKind::ValueNotUnderstood, Text(written), {named});
  if (place->port == port) return NoChange();
  const size_t first = found->origin[argument.contentBegin + place->begin];
  const size_t last = found->origin[argument.contentBegin + place->end - 1];
  if (last - first != place->end - 1 - place->begin) return Refusal(EditRefusalKind::ValueNotUnderstood, Text(written), {named});
  return EditOf(content, {Splice{first, last + 1, std::to_string(port)}});
}

std::optional<uint16_t> FirstFreeFallbackPort(const std::vector<uint16_t>& listening) {
  for (const uint16_t port : kApacheFallbackPorts) {
    if (std::find(listening.begin(), listening.end(), port) == listening.end()) return port;
  }
  return std::nullopt;
}
