// The formatted text control's clipboard and its font and colour dialogs.
#include "imaging/model/core/imutils.h"
#include "imaging/view/imtextcontrol.h"
#include "platform/ui/clipbrd.h"

void TIMTextControl::CopyToClipboard() {
  if (!(SelStart < SelEnd)) return;
  if (!OpenClipboardRetry()) return;
  CloseClipboard();
}

void TIMTextControl::PasteFromClipboard() {
  if (!OpenClipboardRetry()) return;
  CloseClipboard();
}

void TIMTextControl::ExecuteFontDialog() { Update(); }

void TIMTextControl::ExecuteBackColorDialog() { Update(); }
