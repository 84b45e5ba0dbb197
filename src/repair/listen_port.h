// Moving Apache to another port: the port of one `Listen` directive
// rewritten, and the port to move to.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "repair/file_edit.h"

// The `Listen [address:]port [protocol]` that begins on line `line` of an
// Apache configuration file (the line the reader reports for it) with
// `port` instead of its port; its address ("0.0.0.0:", "[::]:"), its
// protocol, its quotes and every other byte stay. No change when it
// listens on `port` already. Refused for a line that is no Listen
// directive (NotTheLine), an argument that is no address Apache takes
// (ValueNotUnderstood) or port 0 (PortNotValid).
FileEdit MoveListenPort(std::string_view content, int line, uint16_t port);

// The ports a moved Apache tries, in order.
inline constexpr uint16_t kApacheFallbackPorts[] = {8080, 8000, 8888, 8081};

// The first of kApacheFallbackPorts that is not among the ports listened
// on; nothing when every one is taken.
std::optional<uint16_t> FirstFreeFallbackPort(const std::vector<uint16_t>& listening);
