#include "ui/control_model.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include "ui/background_work.h"

namespace ui {

namespace {

[[noreturn]] void UnknownControl(std::string_view name) {
  std::fputs("no control named ", stderr);
  std::fwrite(name.data(), 1, name.size(), stderr);
  std::fputc('\n', stderr);
  std::abort();
}

[[noreturn]] void NoHandlerContext() {
  std::fputs("an event was raised before the window's handler context was set\n", stderr);
  std::abort();
}

}  // namespace

ControlModel::ControlModel(const WindowDescription& description) : description_(description) {
  controls_.reserve(description.controls.size());
  for (const ControlDescription& control : description.controls) {
    ControlState state{&control, control.caption ? control.caption : ""};
    for (const char* item : control.items) state.items.emplace_back(item);
    state.selected = std::clamp(control.selected, -1, static_cast<int>(state.items.size()) - 1);
    controls_.push_back(std::move(state));
  }
}

const ControlState& ControlModel::Control(std::string_view name) const {
  for (const ControlState& control : controls_) {
    if (name == control.description->name) return control;
  }
  UnknownControl(name);
}

ControlState& ControlModel::Find(std::string_view name) {
  return const_cast<ControlState&>(static_cast<const ControlModel*>(this)->Control(name));
}

void ControlModel::Notify(const ControlState& control, Property property) {
  if (observer_) observer_->PropertyChanged(control, property);
}

Text ControlModel::Caption(std::string_view name) const { return Control(name).caption; }

void ControlModel::SetCaption(std::string_view name, const Text& caption) {
  ControlState& control = Find(name);
  control.caption = caption;
  Notify(control, Property::Caption);
}

bool ControlModel::Disabled(std::string_view name) const { return Control(name).disabled; }

void ControlModel::SetDisabled(std::string_view name, bool disabled) {
  ControlState& control = Find(name);
  control.disabled = disabled;
  Notify(control, Property::Disabled);
}

bool ControlModel::Checked(std::string_view name) const { return Control(name).checked; }

void ControlModel::SetChecked(std::string_view name, bool checked) {
  ControlState& control = Find(name);
  control.checked = checked;
  Notify(control, Property::Checked);
}

Text ControlModel::SelectedItemText(std::string_view name) const {
  const ControlState& control = Control(name);
  return ListItemText(name, control.selected);
}

int ControlModel::SelectedIndex(std::string_view name) const { return Control(name).selected; }

void ControlModel::SetSelectedIndex(std::string_view name, int index) {
  ControlState& control = Find(name);
  int last = static_cast<int>(control.items.size()) - 1;
  control.selected = index > last ? last : std::max(index, -1);
  Notify(control, Property::Selection);
}

Text ControlModel::ListItemText(std::string_view name, int index) const {
  const ControlState& control = Control(name);
  if (index < 0 || index >= static_cast<int>(control.items.size())) return Text();
  return control.items[static_cast<size_t>(index)];
}

int ControlModel::ItemCount(std::string_view name) const {
  return static_cast<int>(Control(name).items.size());
}

int ControlModel::Period(std::string_view name) const { return Control(name).period; }

void ControlModel::SetPeriod(std::string_view name, int milliseconds) {
  ControlState& control = Find(name);
  int period = std::max(milliseconds, 0);
  if (period == control.period) return;
  control.period = period;
  Notify(control, Property::Period);
}

bool ControlModel::IsBound(std::string_view name, Event event) const {
  return std::any_of(description_.bindings.begin(), description_.bindings.end(), [&](const Binding& binding) {
    return binding.event == event && name == binding.control;
  });
}

void ControlModel::Raise(std::string_view name, Event event) {
  for (const Binding& binding : description_.bindings) {
    if (binding.event == event && name == binding.control) {
      if (!context_) NoHandlerContext();
      binding.handler(*context_);
      return;
    }
  }
}

void ControlModel::UserSetChecked(std::string_view name, bool checked) {
  Find(name).checked = checked;
  Raise(name, Event::Clicked);
}

void ControlModel::UserSelected(std::string_view name, int index) {
  ControlState& control = Find(name);
  if (index < 0 || index >= static_cast<int>(control.items.size())) return;
  control.selected = index;
  Raise(name, Event::ListItemSelected);
}

void ControlModel::UserAskedForMenu(std::string_view name, ScreenPoint at) {
  Find(name);  // a control of this window
  menuPoint_ = at;
  Raise(name, Event::ContextMenu);
}

bool ControlModel::UserStillAt(std::string_view name) const {
  return !observer_ || observer_->UserStillAt(Control(name));
}

void ControlModel::Close() {
  if (observer_) observer_->CloseRequested();
}

Text ControlModel::ShowTooltip(std::string_view name) {
  ControlState& control = Find(name);
  const Tooltip* tooltip = nullptr;
  for (const Tooltip& candidate : description_.tooltips) {
    if (name == candidate.control) tooltip = &candidate;
  }
  if (!tooltip) return Text();
  if (!control.tooltipWorking) {
    if (!context_) NoHandlerContext();
    TooltipWork work = tooltip->prepare(*context_);
    control.tooltipHeading = work.heading;
    control.tooltipWorking = true;
    // What the job gives back; shared by the job and its end, which run on
    // two threads one after the other.
    struct Result {
      Text stamp;
      std::optional<Text> lines;  // none: the last lines still hold
    };
    auto result = std::make_shared<Result>();
    const std::optional<Text> lastStamp =
        control.tooltipReady ? std::optional<Text>(control.tooltipStamp) : std::nullopt;
    const size_t index = static_cast<size_t>(&control - controls_.data());
    RunInBackground(
        [work = std::move(work), lastStamp, result] {
          result->stamp = work.stamp();
          if (result->stamp != lastStamp) result->lines = work.lines();
        },
        [this, index, result] {
          ControlState& done = controls_[index];
          done.tooltipWorking = false;
          if (result->lines) {
            done.tooltipLines = std::move(*result->lines);
            done.tooltipStamp = std::move(result->stamp);
            done.tooltipReady = true;
          }
          Notify(done, Property::Tooltip);
        });
  }
  return TooltipText(name);
}

Text ControlModel::TooltipText(std::string_view name) const {
  const ControlState& control = Control(name);
  if (!HasTooltip(name)) return Text();
  // Lines being checked again keep the working line under them until the
  // check says they still hold (or brings new ones).
  const bool checking = control.tooltipWorking || !control.tooltipReady;
  return ConcatText(control.tooltipHeading, "\n", control.tooltipReady ? control.tooltipLines : Text(),
                    checking ? ConcatText(kTooltipWorking, "\n") : Text());
}

bool ControlModel::HasTooltip(std::string_view name) const {
  return std::any_of(description_.tooltips.begin(), description_.tooltips.end(),
                     [&](const Tooltip& tooltip) { return name == tooltip.control; });
}

}  // namespace ui
