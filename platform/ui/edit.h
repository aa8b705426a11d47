// The single-line text edit: a text the user types into, with a caret, a
// selection, the editing keys and a one-step undo; it paints itself (text in
// its Font, the selection highlighted) on its surface, its frame being the
// window's sunken edge or line.
//
// Text is UTF-8. Positions (SelStart, SelLength, the caret) count code
// points from 0, so the caret, the selection, Backspace and Delete always
// act on whole code points; malformed bytes given to SetText or SelText
// become U+FFFD.
//
// Keys, after OnKeyDown (a handler that sets the key to 0 ends it there):
//   Left/Right (Up/Down act as Left/Right) move the caret by a code point,
//   with Ctrl by a word; Home/End to the ends; Shift with any of them
//   extends the selection; Backspace/Delete remove the selection or the
//   code point before/after the caret (with Ctrl: to the word's edge);
//   Ctrl+A selects all; Ctrl+Z undoes (as WM_UNDO); Ctrl+X or Shift+Delete
//   cuts, Ctrl+C or Ctrl+Insert copies, Ctrl+V or Shift+Insert pastes (as
//   WM_CUT, WM_COPY, WM_PASTE). Characters arrive as WM_CHAR after
//   KeyPress/OnKeyPress (a handler that sets the character to 0 ends it
//   there); control characters below U+0020 and U+007F are not inserted
//   (Backspace acts on the key, not on its character).
//
// The clipboard holds the text as CF_TEXT: UTF-8 bytes ending in a zero.
// Copying with nothing selected leaves the clipboard as it was; a paste
// takes the text up to its first line break (one line), cut to MaxLength,
// as one undoable change. A read-only edit copies but neither cuts nor
// pastes. When the clipboard cannot be opened nothing happens.
//
// Undo keeps one step: the text and selection before the last change. A run
// of characters typed one after another at the caret is one change. Undoing
// twice gives the change back. SetText empties the undo step (a program's
// new text is not a user's change to take back).
//
// WM_GETDLGCODE answers arrows and characters: Tab, Enter and Escape go on
// to the form. An edit that is an up-down's associate hands Up and Down (after
// OnKeyDown) to the up-down as its button steps while its ArrowKeys is on.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/controls.h"

class TUpDown;

class TEdit : public TCustomControl {
 public:
  TEdit();
  ~TEdit() override;

  std::string Text() const;
  // A text different from the current one replaces it, moves the caret to
  // the start, empties the selection and the undo step, and fires OnChange.
  void SetText(const std::string& text);
  // The text length in code points.
  int32_t TextLength() const { return static_cast<int32_t>(text_.size()); }

  // Selection start (the caret when nothing is selected) and length, in
  // code points; setters clamp to the text.
  int32_t SelStart() const;
  void SetSelStart(int32_t value);
  int32_t SelLength() const;
  void SetSelLength(int32_t value);
  std::string SelText() const;
  // Replaces the selection (inserts at the caret when nothing is selected)
  // as one undoable change; MaxLength cuts what does not fit. Fires
  // OnChange when the text changed.
  void SetSelText(const std::string& text);
  void SelectAll();
  void ClearSelection();
  void Clear() { SetText(std::string()); }

  // Undo of the last change (what WM_UNDO does).
  bool CanUndo() const { return hasUndo_; }
  void Undo();
  void ClearUndo() { hasUndo_ = false; }

  // The most code points the user may type or paste in (0: no limit); text
  // set by the program is not cut.
  int32_t MaxLength = 0;
  // The user cannot change the text (keys and undo); the program still can.
  bool ReadOnly = false;
  // Set by every change of the text; the program clears it.
  bool Modified = false;

  // The height follows the font: one line of text, the inner margins and
  // the frame. Set on by default.
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool value);
  TBorderStyle BorderStyle() const { return borderStyle_; }
  // A new border recreates the window (the frame is a window style).
  void SetBorderStyle(TBorderStyle value);
  void SetCtl3D(bool value) override;
  // The height follows the parent's font too.
  void SetParent(TWinControl* parent) override;

  // Where the caret is drawn, in client coordinates (its left edge).
  int32_t CaretX();
  // The code point boundary nearest to a client x.
  int32_t PositionAt(int32_t x);

  TNotifyEvent OnChange;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void Paint() override;
  void KeyDown(uint16_t& Key, TShiftState Shift) override;
  void KeyPress(uint32_t& Key) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  void FontChanged() override;
  void BoundsChanged(int32_t oldWidth, int32_t oldHeight) override;

  void WMChar(TMessage& Message) override;
  void WMGetDlgCode(TMessage& Message) override;
  void WMSetFocus(TMessage& Message) override;
  void WMKillFocus(TMessage& Message) override;
  void WMUndo(TMessage& Message) override;
  void WMCut(TMessage& Message) override;
  void WMCopy(TMessage& Message) override;
  void WMPaste(TMessage& Message) override;

  // Fires OnChange; every change of the text comes here.
  virtual void Change();

 private:
  friend class TUpDown;
  struct TUndoStep {
    std::u32string Text;
    int32_t Anchor = 0, Caret = 0;
  };
  // Replaces [from, to) with `with` as a user's or program's change.
  void ReplaceRange(int32_t from, int32_t to, const std::u32string& with, bool typing);
  void MoveCaret(int32_t to, bool extend);
  int32_t WordLeft(int32_t from) const;
  int32_t WordRight(int32_t from) const;
  void AdjustHeight();
  void TextChanged();
  // Puts the selection on the clipboard; false when nothing went there.
  bool CopySelection();
  void UpdateCaret();
  void ScrollToCaret();
  int32_t TextX(int32_t position);
  void PrepareCanvas(TCanvas& canvas);

  std::u32string text_;
  // The selection runs from the anchor to the caret (either may be first).
  int32_t anchor_ = 0, caret_ = 0;
  // Pixels of text scrolled out on the left.
  int32_t scroll_ = 0;
  TUndoStep undo_;
  bool hasUndo_ = false;
  // The last change was typing that the next typed character may join.
  bool typingRun_ = false;
  bool autoSize_ = true;
  bool selecting_ = false;
  TBorderStyle borderStyle_ = bsSingle;
  // The up-down this edit is the associate of (it clears this when it goes).
  TUpDown* upDown_ = nullptr;
};
