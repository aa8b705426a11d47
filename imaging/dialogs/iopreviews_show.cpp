// The parameters dialog as the I/O component shows it: the dialog made on
// the component's parameters and working bitmap, shown modally when it has
// pages to show, and released with the bitmap handed back.
#include "imaging/dialogs/iopreviews.h"
#include "imaging/view/display/imagingview.h"
#include "platform/sysutils.h"

namespace {

// The source view lends the component's bitmap only while the dialog is
// up; it must let go of it before the view is freed, also when showing
// failed.
class LentBitmap {
 public:
  LentBitmap(TImagingView& view, TIMBitmap* bitmap) : view_(view) {
    view_.UseExternalBitmap(bitmap);
    view_.Update();
  }
  ~LentBitmap() { view_.UseExternalBitmap(nullptr); }
  LentBitmap(const LentBitmap&) = delete;
  LentBitmap& operator=(const LentBitmap&) = delete;

 private:
  TImagingView& view_;
};

bool ShowDialog(TImagingIO& IO, TIOPreviewPages Pages) {
  auto dialog = std::make_unique<TfIOPreviews>(&IO);
  dialog->LockPreviewDefault = IO.PreviewsParams.contains(ioppDefaultLockPreview);
  dialog->Button4->SetVisible(IO.PreviewsParams.contains(ioppApplyButton));
  dialog->Params = &IO.Parameters();
  dialog->Simplified = IO.SimplifiedParamsDialogs;
  if (dialog->Simplified) {
    const long double ppi = Screen().PixelsPerInch();
    dialog->PageControl1->SetHeight(static_cast<int32_t>(Trunc(ppi * 61 / 48)));
    dialog->SetHeight(static_cast<int32_t>(Trunc(ppi * 3.75L)));
  }
  dialog->DitherMethod = IO.GetMonoReductionMethod();
  dialog->ApplyLanguage(IO.MsgLanguage);
  dialog->SetFont(IO.PreviewFont());
  bool ok = false;
  {
    LentBitmap lent(*dialog->Imaging1, IO.WorkBitmap());
    dialog->Imaging2->MakeEmpty();
    if (dialog->SelectPages(Pages)) {
      if (IO.OnIOPreview) IO.OnIOPreview(&IO, dialog.get());
      ok = dialog->ShowModal() == mrOK;
    }
  }
  dialog.reset();
  return ok;
}

}  // namespace

void InstallPreviewsDialog() { SetShowPreviewsDialogHook(ShowDialog); }

void RemovePreviewsDialog() { SetShowPreviewsDialogHook(nullptr); }
