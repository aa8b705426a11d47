// The font and colour dialogs. Headless, a dialog does not show anything:
// Execute asks the responder registered for its class (a test stands in
// for the user there) and returns its answer. With no responder the user is
// taken to have cancelled: Execute returns false and changes nothing.
//
// The caller presets Font or Color; the responder gets the dialog and a
// working copy of that value, may change the copy, and confirms with true,
// upon which the copy becomes the dialog's value. A cancel leaves the
// preset as it was.
#pragma once

#include <functional>

#include "platform/components.h"
#include "platform/gdi/text/fonts.h"
#include "platform/gdi/canvas/graphics.h"

class TFontDialog;
class TColorDialog;

using TFontDialogResponder = std::function<bool(TFontDialog& Dialog, TFont& Chosen)>;
using TColorDialogResponder = std::function<bool(TColorDialog& Dialog, TColor& Chosen)>;

class TFontDialog : public TComponent {
 public:
  TFontDialog() = default;
  // Remembers whose dialog it is (the control or form that opens it); who
  // frees it stays the caller's choice (unique_ptr or CreateOwned).
  explicit TFontDialog(TComponent* Owner) : dialogOwner_(Owner) {}
  // The control or form that opened the dialog (may be nullptr).
  TComponent* DialogOwner() const { return dialogOwner_ ? dialogOwner_ : Owner(); }

  TFont Font;
  // True when the responder confirmed; Font then holds its choice.
  bool Execute();

 private:
  TComponent* dialogOwner_ = nullptr;
};

class TColorDialog : public TComponent {
 public:
  TColorDialog() = default;
  explicit TColorDialog(TComponent* Owner) : dialogOwner_(Owner) {}
  TComponent* DialogOwner() const { return dialogOwner_ ? dialogOwner_ : Owner(); }

  TColor Color = clBlack;
  // True when the responder confirmed; Color then holds its choice.
  bool Execute();

 private:
  TComponent* dialogOwner_ = nullptr;
};

// Installs the responder of every later Execute of the class; an empty one
// restores the cancel answer. Returns the one that was installed.
TFontDialogResponder SetFontDialogResponder(TFontDialogResponder Responder);
TColorDialogResponder SetColorDialogResponder(TColorDialogResponder Responder);
