// The common controls of the dialogs: the track bar (a slider over an
// integer range), the up-down buttons that step a number shown in their
// associate, and the page control whose tabs switch between tab sheets.
// Which setters fire events is listed in setterevents.h. Each paints a plain
// look on its surface: flat 3-D edges and its text in its Font.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/controls.h"

class TEdit;

using TTabChangingEvent = std::function<void(TObject* Sender, bool& AllowChange)>;

// ---- Track bar ---------------------------------------------------------------------------

// A horizontal slider: a sunken channel, tick marks below it and a raised
// thumb at Position. Keys: Left/Up one LineSize down, Right/Down one up,
// Page Up/Down one PageSize, Home/End to Min/Max; a click on the channel
// moves one PageSize towards the click; dragging the thumb follows the mouse.
class TTrackBar : public TCustomControl {
 public:
  TTrackBar();

  int32_t Min() const { return min_; }
  int32_t Max() const { return max_; }
  int32_t Position() const { return position_; }
  // A value past Max (for Min) or below Min (for Max) is ignored; the
  // position is clamped into the new range.
  void SetMin(int32_t value);
  void SetMax(int32_t value);
  // Both ends at once (ignored when min > max).
  void SetRange(int32_t min, int32_t max);
  // Clamped to Min..Max; another value fires OnChange.
  void SetPosition(int32_t value);
  // A tick every Frequency positions from Min (and one at Max); 0 or less:
  // ticks only at the ends.
  int32_t Frequency() const { return frequency_; }
  void SetFrequency(int32_t value);
  // The thumb's extent across the channel, in pixels (at least 4).
  int32_t ThumbLength() const { return thumbLength_; }
  void SetThumbLength(int32_t value);
  int32_t LineSize = 1;
  int32_t PageSize = 2;

  // The thumb's rectangle and the channel's ends (the x the thumb's centre
  // has at Min and at Max), in client coordinates.
  TRect ThumbRect();
  int32_t ChannelLeft();
  int32_t ChannelRight();
  // The position whose thumb centre is nearest to client x.
  int32_t PositionAt(int32_t x);

  TNotifyEvent OnChange;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void Paint() override;
  void KeyDown(uint16_t& Key, TShiftState Shift) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  void WMGetDlgCode(TMessage& Message) override;
  virtual void Changed();

 private:
  int32_t XOf(int32_t position);
  int32_t min_ = 0, max_ = 10, position_ = 0;
  int32_t frequency_ = 1;
  int32_t thumbLength_ = 20;
  bool dragging_ = false;
};

// ---- Up-down -----------------------------------------------------------------------------

enum TUDBtnType { btNext, btPrev };
using TUDClickEvent = std::function<void(TObject* Sender, TUDBtnType Button)>;

// Two stacked buttons: the upper one steps Position up by Increment, the
// lower one down, within Min..Max (Wrap: past one end to the other). The
// associate (an edit) shows Position as its text, with the locale's
// thousands separator when Thousands is on; before a user's step the
// position is read back from the associate's text when that is a number,
// so what the user typed there is stepped from.
class TUpDown : public TCustomControl {
 public:
  TUpDown();
  ~TUpDown() override;

  int32_t Min() const { return min_; }
  int32_t Max() const { return max_; }
  void SetMin(int32_t value);
  void SetMax(int32_t value);
  int32_t Position() const { return position_; }
  // Clamped to the range; sets the associate's text (also for the same
  // value, so a text the user typed is put right).
  void SetPosition(int32_t value);
  int32_t Increment = 1;
  bool Wrap = false;
  // Up and Down pressed in the associate step the position as the buttons do.
  bool ArrowKeys = true;
  bool Thousands() const { return thousands_; }
  void SetThousands(bool value);

  // Places the buttons at the associate's right edge (the associate gives
  // up their width) and sets its text from Position. nullptr detaches.
  void SetAssociate(TEdit* edit);
  // Position as the associate shows it.
  std::string PositionText() const;

  std::function<void(TObject* Sender, bool& AllowChange)> OnChanging;
  // Hides the control's plain click: the up-down reports which button.
  TUDClickEvent OnClick;

  // A step as a user's click on a button makes it.
  void UserStep(TUDBtnType button);

 protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  void Click() override {}
  void WMGetDlgCode(TMessage& Message) override;
  void KeyDown(uint16_t& Key, TShiftState Shift) override;

 private:
  void UpdateAssociate();
  int32_t min_ = 0, max_ = 100, position_ = 0;
  bool thousands_ = true;
  TEdit* associate_ = nullptr;
  // The button held down (for the sunken look), -1 none.
  int32_t pressed_ = -1;
};

// ---- Page control ------------------------------------------------------------------------

class TPageControl;

// One page: a panel in the page control's display area, shown while it is
// the active page, with a tab in the strip while TabVisible.
class TTabSheet : public TCustomControl {
 public:
  TTabSheet();
  ~TTabSheet() override;

  const std::string& Caption() const { return caption_; }
  // The tab shows the new caption (its width follows); fires nothing.
  void SetCaption(const std::string& value);
  TPageControl* PageControl() const { return pageControl_; }
  // Makes the sheet a page of `control` (its last) and its child; nullptr
  // takes it out.
  void SetPageControl(TPageControl* control);
  bool TabVisible() const { return tabVisible_; }
  // See TPageControl for what hiding the active page's tab does.
  void SetTabVisible(bool value);
  // Index among all pages (-1 outside a page control).
  int32_t PageIndex() const;
  // Index among the shown tabs (-1 while the tab is hidden).
  int32_t TabIndex() const;

 protected:
  void Paint() override;

 private:
  friend class TPageControl;
  std::string caption_;
  TPageControl* pageControl_ = nullptr;
  bool tabVisible_ = true;
};

// A strip of tabs on top of a raised display area that shows the active
// page. A user's click on another tab (or Left/Right while the control has
// the focus) asks OnChanging, which may refuse; when allowed the
// page switches and OnChange follows. The program's SetActivePage fires
// neither. Hiding the active page's tab moves the active page to the tab
// that takes its place (else the one before; none when no tab is left);
// showing a tab while no page is active makes its page active. HotTrack
// shows the tab under the mouse in the hot colour.
class TPageControl : public TCustomControl {
 public:
  TPageControl();
  ~TPageControl() override;

  int32_t PageCount() const { return static_cast<int32_t>(pages_.size()); }
  TTabSheet* Pages(int32_t index) const { return pages_.at(static_cast<size_t>(index)); }
  TTabSheet* ActivePage() const { return active_; }
  // Shows `page` (a page of this control, or nullptr for none); fires no
  // event. A sheet of another control is ignored.
  void SetActivePage(TTabSheet* page);
  bool HotTrack = false;
  // The tab under the mouse while HotTrack is on (-1 none).
  int32_t HotTab() const { return hot_; }

  // The shown tabs' rectangles, in tab order (client coordinates).
  std::vector<TRect> TabRects();
  // The shown tab at a client point (-1 none).
  int32_t TabAt(TPoint p);
  // The sheet of a shown tab (nullptr for a bad index).
  TTabSheet* SheetOfTab(int32_t tabIndex) const;
  int32_t TabCount() const;
  // The area the pages fill.
  TRect DisplayRect();

  // A user's switch to a page: OnChanging, then (when allowed) the switch
  // and OnChange. False when refused or nothing changed.
  bool UserSelect(TTabSheet* page);

  TTabChangingEvent OnChanging;
  TNotifyEvent OnChange;

 protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
  void CMMouseLeave(TMessage& Message) override;
  void KeyDown(uint16_t& Key, TShiftState Shift) override;
  void WMGetDlgCode(TMessage& Message) override;
  void BoundsChanged(int32_t oldWidth, int32_t oldHeight) override;
  void FontChanged() override;
  virtual bool CanChange();
  virtual void Change();

 private:
  friend class TTabSheet;
  void InsertPage(TTabSheet* page);
  void RemovePage(TTabSheet* page);
  void TabVisibilityChanged(TTabSheet* page);
  // The page of the next shown tab after `page`, else of the one before.
  TTabSheet* ShownNeighbour(TTabSheet* page) const;
  void ShowActive();
  int32_t TabHeight();
  std::vector<TTabSheet*> pages_;
  TTabSheet* active_ = nullptr;
  int32_t hot_ = -1;
};
