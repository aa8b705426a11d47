#include "platform/ui/dialogs.h"

#include <utility>

namespace {
// The dialogs run on the window thread only, as the modal loop does.
TFontDialogResponder& FontResponder() {
  static TFontDialogResponder responder;
  return responder;
}
TColorDialogResponder& ColorResponder() {
  static TColorDialogResponder responder;
  return responder;
}
}  // namespace

bool TFontDialog::Execute() {
  // A copy of the responder: it may install another while it runs.
  TFontDialogResponder responder = FontResponder();
  if (!responder) return false;
  TFont chosen = Font;
  if (!responder(*this, chosen)) return false;
  Font = chosen;
  return true;
}

bool TColorDialog::Execute() {
  TColorDialogResponder responder = ColorResponder();
  if (!responder) return false;
  TColor chosen = Color;
  if (!responder(*this, chosen)) return false;
  Color = chosen;
  return true;
}

TFontDialogResponder SetFontDialogResponder(TFontDialogResponder Responder) {
  return std::exchange(FontResponder(), std::move(Responder));
}

TColorDialogResponder SetColorDialogResponder(TColorDialogResponder Responder) {
  return std::exchange(ColorResponder(), std::move(Responder));
}
