// The controls of one window and their properties, with the property rules
// in one place. Writing a property from code raises no event; the views
// (native or headless) feed the user's input back through the User* calls,
// which update the property first and then raise the event.
#pragma once

#include <string_view>
#include <vector>

#include "support/system.h"
#include "support/text.h"
#include "ui/window_description.h"

namespace ui {

enum class Property { Caption, Disabled, Checked, Selection, Period, Tooltip };

struct ControlState {
  const ControlDescription* description;
  Text caption;
  std::vector<Text> items;
  int selected = -1;
  bool checked = false;
  bool disabled = false;
  int period = 0;
  // The tooltip, for a control that has one.
  Text tooltipHeading;
  Text tooltipLines;        // the last lines worked out
  Text tooltipStamp;        // the stamp they were worked out at
  bool tooltipReady = false;    // some lines were worked out
  bool tooltipWorking = false;  // a job works them out now
};

// Told about every property change so a view can mirror it.
class ControlObserver {
 public:
  virtual void PropertyChanged(const ControlState& control, Property property) = 0;
  // A handler asked for the window to close.
  virtual void CloseRequested() {}
  // Whether the user is still at the control: the keyboard focus on it, or
  // the pointer still over the window.
  virtual bool UserStillAt(const ControlState& /*control*/) const { return true; }

 protected:
  ~ControlObserver() = default;
};

class ControlModel {
 public:
  explicit ControlModel(const WindowDescription& description);

  const WindowDescription& Description() const { return description_; }
  const std::vector<ControlState>& Controls() const { return controls_; }
  const ControlState& Control(std::string_view name) const;

  Text Caption(std::string_view name) const;
  void SetCaption(std::string_view name, const Text& caption);

  bool Disabled(std::string_view name) const;
  void SetDisabled(std::string_view name, bool disabled);

  bool Checked(std::string_view name) const;
  void SetChecked(std::string_view name, bool checked);

  // Text of the selected item; empty when none is selected.
  Text SelectedItemText(std::string_view name) const;
  int SelectedIndex(std::string_view name) const;
  // Above the last item selects the last one; below -1 counts as -1.
  void SetSelectedIndex(std::string_view name, int index);
  // Empty for an index outside the list.
  Text ListItemText(std::string_view name, int index) const;
  int ItemCount(std::string_view name) const;

  int Period(std::string_view name) const;
  // Negative counts as 0; writing the current value changes nothing.
  void SetPeriod(std::string_view name, int milliseconds);

  // The tooltip is about to show: the text it shows at once (its heading,
  // then the last lines worked out, and kTooltipWorking under them while
  // they are checked again, or only it before the first),
  // having started the work on its lines when none runs. When the lines
  // are ready, the observer hears Property::Tooltip. Empty for a control
  // without a tooltip.
  Text ShowTooltip(std::string_view name);
  // The text the tooltip shows now.
  Text TooltipText(std::string_view name) const;
  bool HasTooltip(std::string_view name) const;

  // What the handlers receive; set by the window's owner before any event.
  void SetHandlerContext(HandlerContext* context) { context_ = context; }

  // Runs the handler bound to the control's event, if any.
  void Raise(std::string_view name, Event event);
  bool IsBound(std::string_view name, Event event) const;

  // The user toggled a check box or picked a list item: the property takes
  // the new value and the event follows.
  void UserSetChecked(std::string_view name, bool checked);
  void UserSelected(std::string_view name, int index);
  // The user asked for the control's shortcut menu, to show at `at`: the
  // point is kept for the handler (MenuPoint) and the event follows.
  void UserAskedForMenu(std::string_view name, ScreenPoint at);
  ScreenPoint MenuPoint() const { return menuPoint_; }
  // Whether the user is still at the control (a menu worked out meanwhile
  // shows only then).
  bool UserStillAt(std::string_view name) const;

  // Closes the window once the handler has returned (the view decides how).
  void Close();

  void SetObserver(ControlObserver* observer) { observer_ = observer; }

 private:
  ControlState& Find(std::string_view name);
  void Notify(const ControlState& control, Property property);

  const WindowDescription& description_;
  std::vector<ControlState> controls_;
  ControlObserver* observer_ = nullptr;
  HandlerContext* context_ = nullptr;
  ScreenPoint menuPoint_;
};

}  // namespace ui
