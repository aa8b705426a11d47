// Services of the display control: its own I/O and processing components,
// the alpha channel, the legacy bitmap and the navigator.
#include "imaging/view/display/imagingview.h"

#include "platform/sysutils.h"

namespace {

// Sets a flag for the life of a scope; the two views of a navigator pair
// update each other, and the flag stops the echo.
class ReentryGuard {
 public:
  explicit ReentryGuard(bool& flag) : flag_(flag) { flag_ = true; }
  ~ReentryGuard() { flag_ = false; }
  ReentryGuard(const ReentryGuard&) = delete;
  ReentryGuard& operator=(const ReentryGuard&) = delete;

 private:
  bool& flag_;
};

}  // namespace

// The navigator shows this view's image without owning it, fitted, with a
// fixed-size selection over the part this view shows. With several layers
// it shows their composition: the current layer alone (a pasted square, say)
// is not the picture the person sees.
void TImagingView::SetNavigator(TImagingView* View) {
  if (Navigator == View) return;
  if (Navigator != nullptr) {
    Navigator->OnSelectionChanging = nullptr;
    Navigator->UseExternalBitmap(nullptr);
    RemoveFreeNotification(Navigator);
  }
  Navigator = View;
  NavigatorComposition.reset();
  if (View == nullptr) return;
  View->SetEnableAlphaChannel(GetEnableAlphaChannel());
  View->AutoFit = true;
  View->SetMouseInteract(TIMMouseInteract{miSelect});
  View->SelectionBase = imsbBitmap;
  View->SetSelectionOptions(TIMSelectionOptions{imsoMoveable, imsoCanScroll});
  ShowNavigatorPicture();
  View->OnSelectionChanging = [this](TObject* Sender) { NavigatorSelectionChanging(Sender); };
  FreeNotification(View);
  UpdateNavigator();
}

void TImagingView::UpdateNavigator() {
  if (Navigator == nullptr || NavigatorReentry) return;
  ReentryGuard guard(NavigatorReentry);
  // A layer switch hands the view another bitmap; the navigator keeps the
  // image or the composition.
  TIMBitmap* shown = GetLayerCount() > 1 && NavigatorComposition ? NavigatorComposition.get() : IMBitmap;
  if (Navigator->IMBitmap != shown) Navigator->UseExternalBitmap(shown);
  Paint();
  const int32_t a = ScreenToImageX(ImageOffsetX), b = ScreenToImageY(ImageOffsetY);
  const int32_t c = ScreenToImageX(ImageOffsetX + ShownWidth), d = ScreenToImageY(ImageOffsetY + ShownHeight);
  Navigator->SelectionFixedWidth = c - a;
  Navigator->SelectionFixedHeight = d - b;
  // Fixed size: the navigator's selection has no grips.
  Navigator->SetSelectionAspectRatio(0);
  Navigator->SelectRect(a, b, c, d, 0);
}

void TImagingView::ShowNavigatorPicture() {
  if (Navigator == nullptr || NavigatorComposing) return;
  TIMBitmap* shown = IMBitmap;
  if (GetLayerCount() > 1) {
    ReentryGuard guard(NavigatorComposing);
    if (!NavigatorComposition) NavigatorComposition = std::make_unique<TIMBitmap>();
    RenderLayersToBitmap(*NavigatorComposition);
    if (NavigatorComposition->Width() > 0 && NavigatorComposition->Height() > 0) shown = NavigatorComposition.get();
  } else if (NavigatorComposition) {
    if (Navigator->IMBitmap == NavigatorComposition.get()) Navigator->UseExternalBitmap(shown);
    NavigatorComposition.reset();
  }
  if (Navigator->IMBitmap != shown)
    Navigator->UseExternalBitmap(shown);
  else
    Navigator->Update();
}

// Each axis is scrolled by its own zoom: after a zoom to a selection that
// did not keep one zoom for both, ZoomY differs from ZoomX.
void TImagingView::NavigatorSelectionChanging(TObject* Sender) {
  (void)Sender;
  if (Navigator == nullptr || NavigatorReentry) return;
  ReentryGuard guard(NavigatorReentry);
  const int32_t x = RoundClamp32(static_cast<long double>(Navigator->SelX1()) * ZoomX / 100.0L);
  const int32_t y = RoundClamp32(static_cast<long double>(Navigator->SelY1()) * ZoomY / 100.0L);
  SetScrollPosition(x, y);
}
