// The drop-down list: a closed box showing the chosen item, and a list that
// drops below it for the user to choose from. The program sets ItemIndex
// quietly; a user's choice of another item fires OnClick, then OnChange.
//
// The user opens the list with a click on the box, Alt+Down or F4; in the
// open list a click on an item, or Up/Down then Enter, chooses; Escape, a
// second click on the box or the box losing the focus closes it without a
// choice. Up/Down/Home/End on the closed box choose the neighbouring, first
// or last item at once; a typed character chooses the next item (after the
// current one, round to the start) that begins with it, letter case
// ignored, or points at it in the open list. The dropped list is a window of its own on the form,
// above the other controls, DropDownCount items high at most.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/classes.h"
#include "platform/ui/controls.h"

class TComboListBox;

class TComboBox : public TCustomControl {
 public:
  TComboBox();
  ~TComboBox() override;

  // The list; after changing it the program sets ItemIndex (an index left
  // past the end reads as -1).
  TStringList Items;
  int32_t ItemIndex() const;
  // -1 or an index past the list chooses nothing. Fires no event.
  void SetItemIndex(int32_t value);
  // The chosen item's text ("" when none).
  std::string Text() const;
  int32_t DropDownCount = 8;

  bool DroppedDown() const { return list_ != nullptr; }
  void SetDroppedDown(bool value);
  // The dropped list while it is open (nullptr when closed).
  TComboListBox* DropList() const { return list_.get(); }
  // Height of one item in the dropped list.
  int32_t ItemHeight();
  // The box keeps the height of one line of its font, whatever is asked.
  void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) override;
  // The height follows the parent's font too.
  void SetParent(TWinControl* parent) override;

  TNotifyEvent OnChange;
  TNotifyEvent OnDropDown;
  TNotifyEvent OnCloseUp;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void Paint() override;
  void KeyDown(uint16_t& Key, TShiftState Shift) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  void WMGetDlgCode(TMessage& Message) override;
  void WMChar(TMessage& Message) override;
  void CMWantSpecialKey(TMessage& Message) override;
  void WMKillFocus(TMessage& Message) override;
  void WMSetFocus(TMessage& Message) override;
  void FontChanged() override;
  // A click of the user's choosing fires OnClick here; the window's own
  // mouse release does not count as one.
  void Click() override {}
  virtual void Change();

 private:
  friend class TComboListBox;
  // The user chose `index`: events when it differs from the current one.
  void UserChoose(int32_t index);
  int32_t BoxHeight();

  int32_t itemIndex_ = -1;
  std::unique_ptr<TComboListBox> list_;
};

// The open list of a combo box.
class TComboListBox : public TCustomControl {
 public:
  explicit TComboListBox(TComboBox& combo) : combo_(&combo) {}
  // The item the mouse or the arrow keys point at (-1 none).
  int32_t HotIndex = -1;
  // The first item shown (the list scrolls to keep HotIndex in view).
  int32_t TopIndex = 0;
  // The item under a client point (-1 none).
  int32_t ItemAt(int32_t y) const;
  void MakeVisible(int32_t index);
  // The list was closed: it waits to be freed and answers nothing more.
  void Detach() { combo_ = nullptr; }

 protected:
  void CreateParams(TCreateParams& Params) override;
  void Paint() override;
  void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  void Click() override {}

 private:
  TComboBox* combo_;
};
