// The display control's data model, creation and destruction, update locks,
// property setters, own components and message handlers.
#include "imaging/view/display/imagingview.h"

#include <algorithm>

#include "imaging/iocomponent/acquire/imdshow.h"
#include "imaging/iocomponent/imagingio.h"
#include "imaging/model/mask/immask.h"
#include "imaging/view/canvas/imgdiplus.h"
#include "imaging/view/display/imlayer.h"
#include "imaging/view/display/imviewcursors.h"
#include "imaging/view/display/imviewhelpers.h"
#include "imaging/view/display/imviewwrappers.h"
#include "platform/ui/extctrls.h"
#include "platform/ui/forms.h"
#include "platform/ui/input.h"
#include "platform/ui/timers.h"

namespace {

// Shift and Ctrl as the keyboard holds them now, Alt from the key data.
TShiftState ShiftFromKeyData(LPARAM KeyData) {
  TShiftState s = 0;
  if (GetKeyState(VK_SHIFT) < 0) s |= ssShift;
  if (GetKeyState(VK_CONTROL) < 0) s |= ssCtrl;
  if (KeyData & kKeyDataAlt) s |= ssAlt;
  return s;
}

}  // namespace

// The order of the steps matters: later ones use what earlier ones made.
TImagingView::TImagingView(TComponent* AOwner) {
  // 1. Nothing below may lay the view out.
  DisableUpdate();
  // 2. + 4. The image: a pf24bit class-library bitmap sized to the control,
  // wrapped by the image-model bitmap that holds it.
  auto image = std::make_unique<TIMBitmap>();
  // The image makes and owns its class-library bitmap (wrapping one held
  // here would leave it pointing at a freed bitmap at the end of the block);
  // then that bitmap takes the control's size, which may still be 0.
  image->AllocateImage(std::max(Width(), 1), std::max(Height(), 1), im24RGB);
  image->SetLocation(imTBitmap);
  image->VclBitmap()->SetSize(Width(), Height());
  image->SyncWithVclBitmap();
  IMBitmap = image.get();
  Bitmap = IMBitmap->VclBitmap();
  // 3. The anti-aliased canvas is wanted while a view exists.
  LoadGdiPlus();
  ImageWidth = IMBitmap->Width();
  ImageHeight = IMBitmap->Height();
  // 5. The base layer owns the image; it has no frame and does not move.
  Layers.push_back(std::make_unique<TIMLayer>(this, std::move(image)));
  Layers[0]->ShowFrame = 0;
  Layers[0]->Pinned = 1;
  LayersCurrent = 0;
  // 6.
  PixelBitmap = std::make_unique<TBitmap>();
  PixelBitmap->SetPixelFormat(pf24bit);
  PixelBitmap->SetSize(1, 1);
  HasOwner = AOwner != nullptr;
  // 7. Transition defaults and the engine.
  TransitionEffect = 0;
  TransitionDuration = 1000;
  CreateTransitionEngine();
  // 8.
  ZoomX = ZoomY = 100;
  UpdateZoomFactors();
  HScrollUnit = VScrollUnit = 1;
  selectionOptions_ = TIMSelectionOptions{71};
  zoomFilter_ = rfNone;
  DelayZoomFilter = false;
  BackBufferDirty = FullRepaint = true;
  mouseInteract_ = TIMMouseInteract{};
  DrawDibContext = CallDrawDibOpen();
  LoadViewCursors();
  userCursor_ = ShownCursor = 1785;
  TControl::Cursor = 1785;
  CursorApplied = false;
  scrollBars_ = ssBoth;
  // 9.
  SetBounds(Left(), Top(), 105, 105);
  center_ = true;
  DoubleBuffer = true;
  SetDpi(ViewUnit().DefaultDpiX, ViewUnit().DefaultDpiY);
  // 10.
  Selected = false;
  SelectionTimer = std::make_unique<TTimer>();
  SelectionTimer->SetEnabled(false);
  SelectionTimer->SetInterval(210);
  SelectionTimer->SetOnTimer([this](TObject* Sender) { SelectionTimerTick(Sender); });
  CreatePolygon(clBlack, clWhite, true, true);
  // 11.
  if (!Designing(*this)) {
    BackBuffer = std::make_unique<TIMBitmap>();
    BackBuffer->AllocateImage(10, 10, im24RGB);
    BackBuffer->SetLocation(imTBitmap);
    HideSelection(false);
  }
  // 12.
  VScrollBarParams = std::make_unique<TIMScrollBarParams>();
  HScrollBarParams = std::make_unique<TIMScrollBarParams>();
  MouseWheelParams = std::make_unique<TIMMouseWheelParams>();
  SelectionMask = std::make_unique<TIMMask>();
  SelectionMask->AllocateMask(IMBitmap->Width(), IMBitmap->Height(), SelectionMaskDepth);
  WallPaper = std::make_unique<TPicture>();
  EnableInteractionHints = true;
  // 13. Without a window the layout this asks for returns at once.
  EnableUpdate();
}

TImagingView::~TImagingView() {
  // The shown bitmap goes back into its layer first.
  SyncLayers();
  FreeTransitionEngine();
  SetNavigator(nullptr);
  io_.reset();
  proc_.reset();
  BackBuffer.reset();
  SelectionTimer.reset();
  SelectionPolygons.clear();
  CallDrawDibClose(DrawDibContext);
  DrawDibContext = 0;
  VScrollBarParams.reset();
  HScrollBarParams.reset();
  MouseWheelParams.reset();
  SelectionMask.reset();
  // Each layer frees its bitmap (and the TBitmap in it) when it owns it.
  Layers.clear();
  IMBitmap = nullptr;
  Bitmap = nullptr;
  SelectionStack.clear();
  ZoomMaps.reset();
  WallPaper.reset();
  PixelBitmap.reset();
  UnloadGdiPlus();
}

// ---------------------------------------------------------------------------
// Properties

void TImagingView::SetCursor(TCursor Value) {
  userCursor_ = Value;
  TControl::Cursor = Value;
  ShownCursor = Value;
  ::SetCursor(Screen().Cursors(Value));
}

void TImagingView::SetTempCursor(TCursor Number) {
  if (!HasOwner) return;
  TControl::Cursor = Number;
  ShownCursor = Number;
  ::SetCursor(Screen().Cursors(Number));
}

void TImagingView::RestoreCursor() { SetTempCursor(userCursor_); }

void TImagingView::SetLegacyBitmap(bool Value) {
  if (Value == legacyBitmap_) return;
  if (!Value) {
    IMBitmap->SetLocation(imTempFile);
    Bitmap = nullptr;
  } else {
    IMBitmap->SetLocation(imTBitmap);
    Bitmap = IMBitmap->VclBitmap();
  }
  legacyBitmap_ = Value;
  NotifyBitmapChange();
  Update();
}

void TImagingView::SetZoomFilter(TResampleFilter Value) {
  zoomFilter_ = Value;
  BackBufferDirty = true;
  Update();
}

void TImagingView::SetSelectionOptions(TIMSelectionOptions Value) {
  selectionOptions_ = Value;
  // Only the view's own outline follows; further records keep their own.
  if (!SelectionPolygons.empty()) {
    SelectionPolygons.front()->Animated = Value.contains(imsoAnimated) ? 1 : 0;
    SelectionPolygons.front()->Sizeable = Value.contains(imsoSizeable) ? 1 : 0;
  }
  Update();
}

void TImagingView::SetCenter(bool Value) {
  center_ = Value;
  Update();
}

void TImagingView::SetBackgroundStyle(TIMBackgroundStyle Value) {
  backgroundStyle_ = Value;
  Update();
}

void TImagingView::SetEnableAlphaChannel(bool Value) {
  enableAlphaChannel_ = Value;
  Update();
}

void TImagingView::SetDrawVersion(bool Value) {
  drawVersion_ = Value;
  Paint();
}

void TImagingView::SetWallPaper(const TPicture& Value) {
  if (&Value != WallPaper.get()) {
    if (const TGraphic* g = Value.Graphic()) {
      auto copy = std::make_unique<TBitmap>();
      copy->Assign(*g);
      WallPaper->SetGraphic(std::move(copy));
    } else {
      WallPaper->SetGraphic(nullptr);
    }
  }
  Update();
}

void TImagingView::SetWallPaperStyle(TIMWallPaperStyle Value) {
  wallPaperStyle_ = Value;
  Update();
}

void TImagingView::SetOnProgress(TIMProgressEvent Value) {
  onProgress_ = std::move(Value);
  if (io_) io_->OnProgress = onProgress_;
  if (proc_) proc_->OnProgress = onProgress_;
}

void TImagingView::SetOnFinishWork(TNotifyEvent Value) {
  onFinishWork_ = std::move(Value);
  if (io_) io_->OnFinishWork = onFinishWork_;
  if (proc_) proc_->OnFinishWork = onFinishWork_;
}

TIMProgressEvent TImagingView::GetOnProgress() { return onProgress_; }
TNotifyEvent TImagingView::GetOnFinishWork() { return onFinishWork_; }

void TImagingView::SetOnSaveUndo(TIMSaveUndoEvent Value) {
  onSaveUndo_ = std::move(Value);
  if (proc_) proc_->OnSaveUndo = onSaveUndo_;
}

// ---------------------------------------------------------------------------
// Slots of the base view

void TImagingView::SetBackground(TColor Value) {
  TIMView::SetBackground(Value);
  if (Designing(*this)) Clear();
  Update();
  ImageChanged();
  if (ComponentState() == csDesigning) Paint();
}

TIMBitmap* TImagingView::GetAlphaChannel() { return IMBitmap->GetAlphaBitmap(); }
bool TImagingView::HasAlphaChannel() { return IMBitmap->HasAlphaBitmap(); }

void TImagingView::RemoveAlphaChannel(bool Merge) {
  if (!IMBitmap->HasAlphaBitmap()) return;
  IMBitmap->DiscardAlpha(Merge && IMBitmap->CurrentPixelFormat() == im24RGB, Background);
}

void TImagingView::LockUpdate() { ++UpdateLockCount; }

int32_t TImagingView::UnlockUpdate() {
  if (UpdateLockCount > 0) --UpdateLockCount;
  if (UpdateLockCount == 0) Update();
  return UpdateLockCount;
}

int32_t TImagingView::UnlockUpdateNoRefresh() {
  if (UpdateLockCount > 0) --UpdateLockCount;
  return UpdateLockCount;
}

void TImagingView::DisableUpdate() { ++UpdateBlockCount; }

void TImagingView::EnableUpdate() {
  if (UpdateBlockCount <= 0) return;
  if (--UpdateBlockCount == 0) Update();
}

void TImagingView::ImageChanged() {
  if (OnImageChange) OnImageChange(this);
}

// Only a view sitting in a parent has a window; worker threads post to it
// only then, so the window must exist as well.
// Layout needs a window: a picture set while the view had none (a view on a
// form not shown yet, or a dialog that lends its picture before showing)
// would stay unlaid out, and so undrawn, until something else changed.
void TImagingView::CreateWnd() {
  TIMView::CreateWnd();
  Update();
}

bool TImagingView::HasParentWindow() {
  if (Parent() == nullptr || WindowHandle() == 0) return false;
  return GetParentForm(this) != nullptr || Parent()->HandleAllocated();
}

// ---------------------------------------------------------------------------
// Data model

bool TImagingView::IsEmpty() { return IMBitmap->Width() < 2 && IMBitmap->Height() < 2; }

void TImagingView::Clear() {
  IMBitmap->FillWithValue(static_cast<double>(static_cast<uint32_t>(ColorToRGB(Background))));
  RemoveAlphaChannel(false);
  Update();
}

void TImagingView::MakeEmpty() {
  StopTransition();
  if (IMBitmap->IsEmpty() && IMBitmap->Location() != imTBitmap) {
    IMBitmap->AllocateImage(1, 1, im24RGB);
  } else {
    IMBitmap->SetWidth(1);
    IMBitmap->SetHeight(1);
  }
  Clear();
}

void TImagingView::Assign(TObject* Source) {
  if (Source == nullptr) {
    Clear();
    return;
  }
  if (auto* view = dynamic_cast<TImagingView*>(Source)) {
    if (view == this) return;
    IMBitmap->AssignFrom(*view->IMBitmap);
    Background = view->Background;
    SetDpi(view->DpiX, view->DpiY);
  } else if (auto* bmp = dynamic_cast<TBitmap*>(Source)) {
    IMBitmap->CopyFromVclBitmap(*bmp);
    const TIMPixelFormatKind f = IMBitmap->CurrentPixelFormat();
    if (f != im1g && f != im24RGB) IMBitmap->ChangePixelFormat(im24RGB);
  } else {
    return;
  }
  Update();
  ImageChanged();
}

void TImagingView::SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) {
  TIMView::SetBounds(ALeft, ATop, AWidth, AHeight);
  if ((ComponentState() & (csLoading | csDesigning)) != 0 && IMBitmap != nullptr && !IMBitmap->IsEmpty()) {
    IMBitmap->SetWidth(Width());
    IMBitmap->SetHeight(Height());
    IMBitmap->FillWithValue(static_cast<double>(static_cast<uint32_t>(ColorToRGB(Background))));
  }
}

void TImagingView::Notification(TComponent* AComponent, TOperation Operation) {
  TIMView::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent != nullptr && AComponent == Navigator) Navigator = nullptr;
}

void TImagingView::InvalidateArea(const TRect& Rect) {
  BackBufferDirty = true;
  InvalidateRect(&Rect, false);
}

TBitmap* TImagingView::GetBackBufferBitmap() { return BackBuffer ? BackBuffer->VclBitmap() : nullptr; }

bool TImagingView::PaletteChanged(bool Foreground) {
  (void)Foreground;
  TCustomForm* main = Application().MainForm;
  if (main != nullptr && main->HandleAllocated()) {
    if (CallDrawDibRealize(DrawDibContext, main->Canvas().Handle(), true) > 0) Invalidate();
  } else {
    Invalidate();
  }
  return true;
}

TImagingIO& TImagingView::GetIOComponent() {
  if (!io_) {
    io_ = std::make_unique<TImagingIO>(this);
    io_->SetAttachedImaging(this);
    io_->OnProgress = onProgress_;
    io_->OnFinishWork = onFinishWork_;
  }
  return *io_;
}

TImagingProc& TImagingView::GetProcComponent() {
  if (!proc_) {
    proc_ = std::make_unique<TImagingProc>(this);
    proc_->SetAttachedImaging(this);
    proc_->OnProgress = onProgress_;
    proc_->OnFinishWork = onFinishWork_;
    proc_->OnSaveUndo = onSaveUndo_;
  }
  return *proc_;
}

bool TImagingView::IsOwnDeviceObject(LPARAM Param) { return io_ && io_->OwnsDeviceObject(Param); }

// ---------------------------------------------------------------------------
// Messages

void TImagingView::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_LBUTTONDBLCLK: WMLButtonDblClk(Message); break;
    case IMVM_IOREFRESH: IMVMIoRefresh(Message); break;
    case IMVM_DSHOWNEWFRAME: IMVMDShowNewFrame(Message); break;
    case IMVM_DSHOWEVENT: IMVMDShowEvent(Message); break;
    case IMVM_IOPROGRESS: IMVMIoProgress(Message); break;
    case IMVM_IOFINISHWORK: IMVMIoFinishWork(Message); break;
    default: TIMView::WndProc(Message);
  }
}

void TImagingView::WMSize(TMessage& Message) {
  TIMView::WMSize(Message);
  if (!InUpdate) Resize();
}

void TImagingView::Resize() {
  StopTransition();
  Update();
}

void TImagingView::WMSetFocus(TMessage& Message) {
  TIMView::WMSetFocus(Message);
  Invalidate();
}

void TImagingView::WMKillFocus(TMessage& Message) {
  TIMView::WMKillFocus(Message);
  Invalidate();
}

// A video the own I/O component renders into the view is repainted before
// the view paints over the rest.
void TImagingView::WMPaint(TMessage& Message) {
  if (io_) {
    TIMDirectShow* video = io_->GetDShow();
    if (video != nullptr && video->VideoRendering && video->GetGraphState() != 0)
      video->RepaintVideo(WindowHandle(), Canvas().Handle());
  }
  TIMView::WMPaint(Message);
}

void TImagingView::WMEraseBkgnd(TMessage& Message) { Message.Result = 0; }

void TImagingView::WMNCPaint(TMessage& Message) { TIMView::WMNCPaint(Message); }

void TImagingView::WMLButtonDblClk(TMessage& Message) {
  TIMView::WndProc(Message);
  EndPolygonSelection((Message.WParam & MK_SHIFT) != 0);
}

void TImagingView::IMVMIoRefresh(TMessage& Message) { Update(); }

// LParam names a video object of any I/O component; it may have been freed
// since the message was posted, so only one that exists now is looked at.
void TImagingView::IMVMDShowNewFrame(TMessage& Message) {
  TIMDirectShow* video = FindLiveVideoObject(static_cast<uintptr_t>(Message.LParam));
  if (video == nullptr || !video->HasGraph()) return;
  // The next picture is announced only once this one is handled. Said
  // before the event: its handler may release the graph or free the view.
  video->NewFrameHandled();
  if (OnDShowNewFrame) OnDShowNewFrame(this);
}

void TImagingView::IMVMDShowEvent(TMessage& Message) {
  TIMDirectShow* video = FindLiveVideoObject(static_cast<uintptr_t>(Message.LParam));
  if (video != nullptr && video->HasGraph() && OnDShowEvent) OnDShowEvent(this);
}

void TImagingView::IMVMIoProgress(TMessage& Message) {
  if (onProgress_) onProgress_(this, static_cast<int32_t>(Message.WParam));
}

void TImagingView::IMVMIoFinishWork(TMessage& Message) {
  if (onFinishWork_) onFinishWork_(this);
}

void TImagingView::CMWantSpecialKey(TMessage& Message) {
  TIMView::CMWantSpecialKey(Message);
  bool handled = false;
  if (OnSpecialKey) OnSpecialKey(this, static_cast<uint16_t>(Message.WParam), ShiftFromKeyData(Message.LParam), handled);
  if (handled) Message.Result = 1;
}
