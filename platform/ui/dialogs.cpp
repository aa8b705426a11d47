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

// The responder's answer: a confirmed working copy becomes `value`.
template <class Responder, class Dialog, class Value>
bool Ask(const Responder& installed, Dialog& dialog, Value& value) {
  // A copy of the responder: it may install another while it runs.
  const Responder responder = installed;
  if (!responder) return false;
  Value chosen = value;
  if (!responder(dialog, chosen)) return false;
  value = chosen;
  return true;
}
}  // namespace

bool TFontDialog::Execute() { return Ask(FontResponder(), *this, Font); }

bool TColorDialog::Execute() { return Ask(ColorResponder(), *this, Color); }

TFontDialogResponder SetFontDialogResponder(TFontDialogResponder Responder) {
  return std::exchange(FontResponder(), std::move(Responder));
}

TColorDialogResponder SetColorDialogResponder(TColorDialogResponder Responder) {
  return std::exchange(ColorResponder(), std::move(Responder));
}
