// The window of a control model on Win32. It builds the window and its
// controls from the model's description, mirrors every property change into the
// real controls (raising no event), and feeds the user's input back into the
// model before raising the event: a check box's new mark, a list's picked
// item. A timer is a SetTimer on the window with the control's id.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <vector>

#include "platform/win32/gdi_object.h"
#include "platform/win32/list_pick_tracker.h"
#include "ui/control_model.h"

namespace win32 {

class NativeWindow final : public ui::ControlObserver {
 public:
  // Registers the window class; once per process, before the first window.
  static void RegisterWindowClass();

  // Creates the window and all its controls and shows it.
  explicit NativeWindow(ui::ControlModel& model);
  ~NativeWindow();
  NativeWindow(const NativeWindow&) = delete;
  NativeWindow& operator=(const NativeWindow&) = delete;

  // Raises the created event; user input raises events from then on.
  void Open();

  // Null once the window has been destroyed.
  HWND Handle() const { return window_; }

  // ControlObserver
  void PropertyChanged(const ui::ControlState& control, ui::Property property) override;
  void CloseRequested() override;
  bool UserStillAt(const ui::ControlState& control) const override;

 private:
  struct ControlView {
    HWND window = nullptr;      // none for a timer
    HWND listWindow = nullptr;  // the drop-down part of a list
    ListPickTracker picks;
    bool pickCheckPosted = false;
  };

  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

  void CreateControl(size_t index);
  void OnCommand(size_t index, int code);
  void OnListNotification(size_t index, int code);
  void CheckListPick(size_t index);
  void OnTimer(size_t index);
  // Colours of check boxes, transparent labels and lists (WM_CTLCOLOR*).
  LRESULT OnControlColor(UINT message, WPARAM wParam, LPARAM lParam);
  void OnActivate(bool active);
  // WM_CONTEXTMENU: from a control (its window passes it up), from this
  // window for a disabled control under the mouse, or from the keyboard
  // (no point: the menu shows at the control's centre).
  void OnContextMenu(HWND from, LPARAM lParam);
  // The tooltip window with two tools for each control that has a tooltip:
  // the control itself, and its rectangle on this window, which gets the
  // mouse while the control is disabled. Made when the mouse first comes
  // over the window (WM_SETCURSOR, which the controls pass up to it), not
  // at start: a tooltip window slows the window's first showing, and a
  // tooltip is only ever needed under the mouse.
  void CreateTooltips();
  // Fills in the text of a tooltip about to show (TTN_GETDISPINFO).
  LRESULT OnTooltipText(NMTTDISPINFOA& info);
  // The control's tooltip has new lines: shown in place if it shows.
  void RefreshTooltip(size_t index);

  // The description index of the named control, or -1.
  int IndexOfName(const char* name) const;
  // The description index of the topmost control whose rectangle holds the
  // screen point and whose shortcut menu is bound, or -1.
  int IndexOfMenuAt(POINT at) const;
  // The description index of a control or list window of this window, or -1.
  int IndexOfWindow(HWND control) const;
  const ui::ControlState& Control(size_t index) const { return model_.Controls()[index]; }

  ui::ControlModel& model_;
  GdiObject<HBRUSH> background_;
  HWND window_ = nullptr;
  HWND lastFocus_ = nullptr;
  bool open_ = false;
  std::vector<ControlView> views_;
  HWND tooltips_ = nullptr;  // destroyed with this window, which owns it
  bool tooltipsMade_ = false;
  Text tooltipText_;          // the text shown, kept while it shows
  bool refreshingTooltip_ = false;  // the tooltip asks again for text it shows
};

}  // namespace win32
