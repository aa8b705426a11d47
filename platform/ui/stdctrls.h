// The standard dialog controls: push button, label, check box and group
// box. Each is a windowed control that paints its plain look on its own
// surface.
//
// Which property changes fire events (the rest fire nothing):
//   TCheckBox.Checked := a different value (or State := a different state)
//     fires OnClick, as the user's click and the space bar do;
//   TButton: only a click (mouse, space bar, Enter as the default button or
//     the focused one, Escape as the cancel button) fires OnClick, after the
//     parent form's ModalResult took the button's ModalResult;
//   TLabel.Caption, TButton.Caption, TCheckBox.Caption, TGroupBox.Caption
//     := fire nothing.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/forms.h"
#include "platform/ui/plainlook.h"

// Answers to WM_GETDLGCODE of the buttons.
constexpr LRESULT DLGC_DEFPUSHBUTTON = 0x0010;
constexpr LRESULT DLGC_UNDEFPUSHBUTTON = 0x0020;
constexpr LRESULT DLGC_BUTTON = 0x2000;

// A control that shows a caption; captions mark their accelerator with '&'.
class TCaptionControl : public TCustomControl {
 public:
  const std::string& Caption() const { return caption_; }
  virtual void SetCaption(const std::string& value);
  // Paint the parent's colour rather than Color (the default).
  bool ParentColor = true;
  // The colour the control's background shows.
  TColor BackgroundColor() const;

 protected:
  void WndProc(TMessage& Message) override;
  // Enter and Escape offered by the form (result 1: taken).
  virtual void CMDialogKey(TMessage& Message) { DefaultHandler(Message); }
  std::string caption_;
};

class TButton : public TCaptionControl {
 public:
  TButton();
  // Enter presses the default button unless another button has the focus.
  bool Default = false;
  // Escape presses the cancel button.
  bool Cancel = false;
  // Given to the parent form's ModalResult when the button is clicked.
  TModalResult ModalResult = mrNone;
  // Presses the button as a user would: the form's ModalResult, then OnClick.
  void Click() override;
  bool Pressed() const { return pressed_; }

 protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  void KeyDown(uint16_t& Key, TShiftState Shift) override;
  void KeyUp(uint16_t& Key, TShiftState Shift) override;
  void WMGetDlgCode(TMessage& Message) override;
  void CMDialogKey(TMessage& Message) override;
  void WMSetFocus(TMessage& Message) override;
  void WMKillFocus(TMessage& Message) override;

 private:
  // Whether Enter is for this button now.
  bool Active() const;
  bool pressed_ = false;
};

// One line of text; with AutoSize it takes the size of its caption.
class TLabel : public TCaptionControl {
 public:
  TLabel();
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool value);
  TAlignment Alignment = taLeftJustify;
  void SetCaption(const std::string& value) override;
  // A label set on a parent takes its font (with ParentFont) and so its size.
  void SetParent(TWinControl* parent) override;

 protected:
  void Paint() override;
  void FontChanged() override;

 private:
  void AdjustSize();
  bool autoSize_ = true;
};

enum TCheckBoxState : uint8_t { cbUnchecked, cbChecked, cbGrayed };

class TCheckBox : public TCaptionControl {
 public:
  TCheckBox();
  bool Checked() const { return state_ == cbChecked; }
  // A different value fires OnClick.
  void SetChecked(bool value) { SetState(value ? cbChecked : cbUnchecked); }
  TCheckBoxState State() const { return state_; }
  // A different state fires OnClick.
  void SetState(TCheckBoxState value);
  // The user's click goes unchecked, checked, grayed (when allowed), unchecked.
  bool AllowGrayed = false;
  void Toggle();

 protected:
  void Paint() override;
  // The user's click (mouse or space bar) toggles the box.
  void Click() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  void KeyUp(uint16_t& Key, TShiftState Shift) override;
  void WMGetDlgCode(TMessage& Message) override;
  void WMSetFocus(TMessage& Message) override;
  void WMKillFocus(TMessage& Message) override;

 private:
  TCheckBoxState state_ = cbUnchecked;
};

// A frame with a caption that holds other controls.
class TGroupBox : public TCaptionControl {
 public:
  TGroupBox();

 protected:
  void Paint() override;
};
