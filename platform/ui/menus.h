// Popup menus: a list of items (caption, checked and enabled state, OnClick;
// the caption "-" makes a separator line) shown at a screen point, as a
// control's PopupMenu shows on a right click or the menu key.
//
// While a menu is open it takes the input as a menu loop does: a press
// outside it closes it (the press goes nowhere else, nor does its release);
// Up and Down move the highlight over the enabled items, Enter or Space
// chooses, Escape closes; other keys do nothing. Releasing a button over an
// enabled item closes the menu and then fires the item's OnClick (Sender is
// the item). The menu's window is a child of the form it opens over, laid
// over the other controls and kept inside the form, so every window
// backend shows it as it shows the form; it is drawn in the plain look.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/components.h"
#include "platform/ui/controls.h"

class TMenuItem : public TComponent {
 public:
  std::string Caption;
  bool Checked = false;
  bool Enabled = true;
  bool Visible = true;
  TNotifyEvent OnClick;
  bool IsLine() const { return Caption == "-"; }
  // Fires OnClick when the item is enabled.
  virtual void Click();
};

class TPopupMenu;

// The open menu's window.
class TPopupMenuWindow : public TCustomControl {
 public:
  explicit TPopupMenuWindow(TPopupMenu& Menu);
  // Lays the visible items out and takes the size they need.
  void Arrange();
  // The item (index into the menu's items) under a client point; -1 for
  // none, a separator or the frame.
  int32_t ItemAt(int32_t X, int32_t Y) const;
  // Where an item lies in the client area (empty for a hidden one).
  TRect ItemRect(int32_t Index) const;
  int32_t Highlighted() const { return highlighted_; }
  void SetHighlighted(int32_t Index);

 protected:
  void Paint() override;
  void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;

 private:
  TPopupMenu& menu_;
  std::vector<TRect> rects_;
  int32_t highlighted_ = -1;
};

class TPopupMenu : public TComponent {
 public:
  TPopupMenu();
  ~TPopupMenu() override;

  // Appends an item (owned by the menu) and returns it.
  TMenuItem* Add(const std::string& Caption, TNotifyEvent OnClick = {});
  TMenuItem* AddSeparator() { return Add("-"); }
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  TMenuItem* Items(int32_t Index) const { return items_.at(static_cast<size_t>(Index)).get(); }
  void Clear();

  // Whether a right click (or the menu key) on a control shows it.
  bool AutoPopup = true;
  // The control the menu was last shown for (nullptr when gone).
  TControl* PopupComponent = nullptr;
  // Fired before the menu shows, and when it closes.
  TNotifyEvent OnPopup;
  TNotifyEvent OnClose;

  // Shows the menu with its top-left corner at the screen point (moved to
  // the left of or above it where it would leave the form), over the form
  // of PopupComponent or else the shown form under the point.
  void Popup(int32_t X, int32_t Y);
  void CloseMenu();
  bool IsOpen() const;
  // The menu's window while it is open; nullptr otherwise.
  TPopupMenuWindow* Window() const;
  // Closes the menu, then clicks the item.
  void Choose(int32_t Index);
  // Moves the highlight to the next (Step 1) or previous (-1) enabled item.
  void MoveHighlight(int32_t Step);

 private:
  std::vector<std::unique_ptr<TMenuItem>> items_;
  std::unique_ptr<TPopupMenuWindow> window_;
  std::weak_ptr<bool> componentAlive_;
};

// The menu open now (nullptr for none).
TPopupMenu* OpenPopupMenu();
// The window system's filter for posted input while a menu is open (see
// above); true when the menu took the message.
bool PopupMenuTakesInput(TWinControl& Target, const TMessage& Message);
