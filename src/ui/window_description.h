// A window described as data: its controls (in stacking order, topmost
// first), the bindings of their events to handlers and the tooltips of
// some of them. The native window, the headless window and the UI test
// driver all read the same description.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ui {

enum class Kind { Window, Button, CheckBox, ComboBox, Timer, Label, TransLabel };

// ContextMenu: the user asked for the control's shortcut menu (the right
// mouse button, Shift+F10 or the menu key), also on a disabled control.
enum class Event { Created, Clicked, ListItemSelected, ListWillPopUp, Tick, ContextMenu };

struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

struct Rgb {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct ControlDescription {
  const char* name;
  Kind kind;
  Rect rect;
  const char* caption = "";
  std::vector<const char*> items = {};
  int selected = -1;
  std::optional<Rgb> textColor = std::nullopt;
  // Height the open drop-down list reaches, measured from the control's top.
  int dropDownHeight = 0;
};

// What every handler of a window receives. The program that owns the
// window defines it (the main window's handlers get the window and the
// program's state); the control model only hands it on.
struct HandlerContext;

using Handler = void (*)(HandlerContext& context);

struct Binding {
  const char* control;
  Event event;
  Handler handler;
};

// A control's tooltip, worked out in two steps. When it is about to show,
// on the window's thread, the tooltip takes what it needs from the window
// and the program's state: quick, no file read and no program run. Its
// heading shows at once; its lines are worked out off the window's thread
// (ui/background_work.h) and shown under the heading when they are ready.
struct TooltipWork {
  std::string heading;
  // Off the window's thread: a stamp of everything `lines` reads (states,
  // files' sizes and times). The last lines are shown again without being
  // worked out while the stamp stays the same.
  std::function<std::string()> stamp;
  // Off the window's thread: the lines, each ended with "\n".
  std::function<std::string()> lines;
};
using TooltipPrepare = TooltipWork (*)(const HandlerContext& context);

struct Tooltip {
  const char* control;
  TooltipPrepare prepare;
};

// The line a tooltip shows under its heading while its first lines are
// being worked out.
inline constexpr const char* kTooltipWorking = "正在检查…";

struct WindowDescription {
  const char* name;
  const char* title;
  int outerWidth;
  int outerHeight;
  Rgb background;
  std::vector<ControlDescription> controls;
  std::vector<Binding> bindings;
  std::vector<Tooltip> tooltips = {};  // shown also while the control is disabled
};

}  // namespace ui
