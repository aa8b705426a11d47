#include "viewer/viewerform.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <cstdio>
#include <filesystem>

#include "imaging/iocomponent/imagingio.h"
#include "imaging/io/ioregistry.h"
#include "imaging/io/wrappers/ioformats.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/view/display/imlayer.h"
#include "imaging/view/text/imtextcontrol.h"
#include "imaging/view/transitions/imtransitiontable.h"
#include "imaging/view/display/imviewhelpers.h"
#include "platform/backend/backend.h"
#include "platform/backend/sdl/sdlloop.h"
#include "platform/consoletext.h"
#include "platform/encoding.h"
#include "platform/ui/input.h"
#include "viewer/viewerkeys.h"
#include "viewer/viewerpictures.h"

namespace {

constexpr int32_t kNavigatorWidth = 200;
constexpr int32_t kNavigatorHeight = 150;
constexpr int32_t kNavigatorMargin = 8;
constexpr uint16_t kHelpKey = 0x70;  // F1

// Escape and Ctrl+Q: the keys that quit, and answer the question to quit.
bool IsQuitKey(uint16_t Key, TShiftState Shift) {
  const TShiftState held = Shift & (ssShift | ssCtrl | ssAlt);
  return (Key == VK_ESCAPE && held == 0) || (Key == 'Q' && held == ssCtrl);
}

bool IsShiftKey(uint16_t Key) { return Key == VK_SHIFT || Key == VK_CONTROL || Key == VK_MENU; }

}  // namespace

TViewerForm::TViewerForm(const TViewerArgs& Args) : args_(Args) {
  if (args_.Effect >= 1 && args_.Effect <= kEffectCount) effect_ = args_.Effect;
  Print = [](const std::string& text) {
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
  };
  Caption = "viewer";
  BorderStyle = bsSizeable;
  SetBounds(0, 0, args_.Width, args_.Height);
  view_ = TComponent::CreateOwned<TViewerView>(*this, this);
  view_->SetBackgroundStyle(imbsChessboard);
  view_->SetPlainBackground(!args_.Chessboard);
  // Shrunk pictures are drawn smooth, as desktop viewers draw them: fine
  // textures without moire (Lanczos3 leaves a zone plate fitted at 25 % flat
  // where its rings are finer than the screen's pixels).
  view_->ShrinkFilter = args_.Sharp ? rfNone : rfLanczos3;
  // As desktop viewers do: the wheel turned away from the person zooms in,
  // at the mouse; photographs show upright as the camera recorded.
  view_->MouseWheelParams->ZoomAtCursor = true;
  view_->MouseWheelParams->InvertDirection = true;
  // The picture lives in memory as the readers make it: the reader's
  // storage is handed over, not copied.
  view_->SetLegacyBitmap(false);
  reader_ = std::make_unique<TPictureReader>();
  view_->OnKeyDown = [this](TObject*, uint16_t& Key, TShiftState Shift) { ViewKeyDown(Key, Shift); };
  view_->OnKeyPress = [this](TObject*, uint32_t& Key) { ViewKeyPress(Key); };
  view_->OnViewChange = [this](TObject*, int32_t) { UpdateCaption(); };
  // The wheel zooms in at the mouse from the whole picture; a picture that
  // cannot be read whole zooms in only as far as what was read.
  view_->BeforeWheelZoom = [this](bool In) {
    return !In || ReadWholePicture("to zoom in further") || view_->GetZoom() < 100;
  };
  // What is drawn over the picture is work to keep: quitting asks first.
  view_->OnVectorialChanged = [this](TObject*) { MarkUnsaved(); };
  view_->OnLayerNotify = [this](TObject*, int32_t, TIMLayerEvent Event) {
    if (Event == imlMoved || Event == imlResized || Event == imlRotated) MarkUnsaved();
  };
  OnCloseQuery = [this](TObject*, bool& CanClose) { CanClose = MayClose(); };
  // The title names the new picture once a transition has revealed it.
  view_->SetOnTransitionStop([this](TObject*) {
    captionHeld_ = false;
    UpdateCaption();
  });
  // New objects are drawn in a colour that stands out on photographs, with
  // a pen wide enough to grab.
  TIMVItemRecord& t = *view_->GetRecord(kHandleTemplate);
  t.PenColor = RGB(255, 40, 40);
  t.PenWidth = 3;
  if (t.Font) t.Font->lfHeight = -48;
  // No frame around the picture, as in desktop viewers: a picture of the
  // window's size shows at 100 % to its edges.
  view_->SetBorderStyle(bsNone);
  view_->SetParent(this);
  view_->SetAlign(alClient);
  // The navigator keeps its place in the top right corner.
  navigator_ = TComponent::CreateOwned<TImagingView>(*this, this);
  navigator_->SetVisible(false);
  navigator_->SetBounds(std::max(ClientWidth() - kNavigatorWidth - kNavigatorMargin - 17, 0), kNavigatorMargin,
                        kNavigatorWidth, kNavigatorHeight);
  navigator_->SetParent(this);
  navigator_->SetAnchors({akTop, akRight});
  memo_ = TComponent::CreateOwned<TIMTextControl>(*this);
  memo_->SetVisible(false);
  memo_->OnKeyDown = [this](TObject*, uint16_t& Key, TShiftState Shift) { MemoKeyDown(Key, Shift); };
  memo_->SetParent(this);
  Layout();
  SetActiveControl(view_);
  SetMode({miScroll});
}

TViewerForm::~TViewerForm() {
  if (view_) view_->SetNavigator(nullptr);
}

void TViewerForm::Layout() {
  const int32_t w = ClientWidth(), h = ClientHeight();
  memo_->SetBounds(24, 24, std::min(360, std::max(w - 48, 32)), std::min(140, std::max(h - 48, 32)));
}

void TViewerForm::Resize() {
  TForm::Resize();
  if (!view_) return;
  Layout();
  if (!loading_) FollowWindowSize();
}

void TViewerForm::FollowWindowSize() {
  // A window grown past the reduced picture's size shows the whole one.
  if (reduced_ && view_->GetZoom() >= 100) ReadWholePicture("for the window's size");
}

void TViewerForm::Activate() {
  TForm::Activate();
  if (view_ && view_->CanFocus()) SetFocusedControl(view_);
}

bool TViewerForm::Open() {
  TImagingIO& io = view_->GetIOComponent();
  if (!args_.Video.empty()) {
    TIMDirectShow* video = io.GetDShow();
    const std::string& source = args_.Video;
    const size_t colon = source.find(':');
    bool opened = false;
    if (colon != std::string::npos && colon > 1 && !std::filesystem::exists(source))
      opened = video->OpenCapture(source.substr(0, colon), source.substr(colon + 1));
    else
      opened = video->OpenMediaFile(source);
    if (!opened) {
      const std::string message = "cannot open the video source " + source;
      SayOnStandardError(message);
      Say(message);
      hadErrors_ = true;
      return false;
    }
    // Each new picture replaces the shown one; the next is announced once
    // this one is handled.
    view_->OnDShowNewFrame = [this](TObject*) {
      TIMDirectShow* v = view_->GetIOComponent().GetDShow();
      if (v && v->GrabFrame(*view_->IMBitmap)) view_->Update();
    };
    video->Run();
    if (video->WaitForFrames(1, 5000) && video->GrabFrame(*view_->IMBitmap)) {
      view_->Update();
      view_->FitPicture(TViewerView::vfShrink);
    }
    UpdateCaption();
    return true;
  }
  pictures_ = ListPictures(args_.Files);
  if (pictures_.empty()) return false;
  // The first picture that can be read shows; each one before it says why
  // not on standard error. With none, the window keeps the first reason.
  std::string firstReason;
  for (size_t i = 0; i < pictures_.size(); ++i) {
    if (ShowPicture(i, 0)) return true;
    // Closed while the picture was read: nothing failed.
    if (!Showing() || MessageLoopEndRequested()) return true;
    if (i == 0) firstReason = said_;
  }
  current_ = 0;
  Say(firstReason);
  UpdateCaption();
  return false;
}

bool TViewerForm::ShowPicture(size_t Index, int32_t Page) {
  current_ = Index;
  page_ = Page;
  pageCount_ = 0;
  showingSecond_ = false;
  damage_.clear();
  ClearOverlays();
  const std::string& file = pictures_[Index];
  TPictureLoad load;
  if (!ReadPicture(file, Page, PictureRequest(), load)) return false;
  shown_ = load.Ok;
  DrawOnePixelPictures(load.Ok);
  reduced_ = load.Ok && load.Reduced;
  pictureWidth_ = load.Width;
  pictureHeight_ = load.Height;
  stamp_ = load.Stamp;
  wholeRefused_.clear();
  if (!load.Ok) {
    ShowReadFailure(file, load.Reason);
    return false;
  }
  page_ = load.Page;
  pageCount_ = load.Pages;
  NoteDamage(file, load);
  Say("");
  notice_.clear();
  view_->TakeFitted([this] { TakePicture(); }, TViewerView::vfShrink);
  // The window may have changed its size while the picture was read.
  FollowWindowSize();
  // A mode kept from the picture before works on this one's own pixels.
  KeepModeOnWholePicture();
  UpdateCaption();
  return true;
}

bool TViewerForm::ReadPicture(const std::string& File, int32_t Page, const TPictureRequest& Request,
                              TPictureLoad& Load) {
  if (!reader_->Holds(File, Page, Request)) reader_->Start(File, Page, Request);
  loading_ = true;
  loadingFile_ = File;
  UpdateCaption();
  const bool wasShowing = Showing();
  auto closed = [&] { return (wasShowing && !Showing()) || MessageLoopEndRequested(); };
  // A picture read at once is shown without the window saying it loads.
  Backend& backend = CurrentBackend();
  if (!reader_->WaitFor(QuickReadMs) && dynamic_cast<HeadlessBackend*>(&backend) == nullptr) {
    // The window goes on: the view takes no input meanwhile,
    // the form's keys are sorted out in ViewKeyDown.
    view_->SetEnabled(false);
    RunMessageLoop(backend, [&] { return reader_->Done() || closed(); });
    view_->SetEnabled(true);
  }
  loading_ = false;
  if (!reader_->Done() && closed()) {
    reader_->GiveUp();
    UpdateCaption();
    return false;
  }
  Load = reader_->Wait();
  // Nothing to hand over: the next read of the file reads it again.
  if (!Load.Ok) reader_->GiveUp();
  UpdateCaption();
  return true;
}

void TViewerForm::TakePicture() { reader_->HandOver(view_->GetIOComponent()); }

void SayOnStandardError(const std::string& Text) {
  std::fprintf(stderr, "viewer: %s\n", ConsoleSafeText(Text).c_str());
}

void TViewerForm::Notify(const std::string& Text) {
  // A line said again at once (the wheel turned on, the window's size
  // dragged) is not said again on standard error.
  if (Text != lastNotice_) SayOnStandardError(Text);
  lastNotice_ = Text;
  Say(Text);
  notice_ = Text;
}

void TViewerForm::ShowReadFailure(const std::string& File, const std::string& Reason) {
  hadErrors_ = true;
  const std::string message = "cannot read " + File + ": " + Reason;
  SayOnStandardError(message);
  view_->MakeEmpty();
  view_->FitPicture(TViewerView::vfNone);
  Say(message);
  UpdateCaption();
}

TPictureRequest TViewerForm::PictureRequest() {
  TPictureRequest request;
  request.FitWidth = view_->ClientWidth();
  request.FitHeight = view_->ClientHeight();
  request.ManageColours = args_.ManageColours;
  return request;
}

bool TViewerForm::ReadWholePicture(const std::string& Purpose) {
  if (!reduced_) return true;
  if (loading_) return false;
  const std::string file = ShownFile();
  auto refuse = [&] {
    Notify("cannot read the whole of " + file + (Purpose.empty() ? "" : " " + Purpose) + ": " + wholeRefused_ +
           " (the window keeps the picture as it was read for the fit)");
    return false;
  };
  if (!wholeRefused_.empty()) return refuse();
  // What the window shows stays: the fit, or the zoom and the corner.
  const TViewerView::TFit fit = view_->Fitted();
  const double shrink = static_cast<double>(view_->ImageWidth) / pictureWidth_;
  const double zoom = view_->GetZoom() * shrink;
  const int32_t viewX = view_->ViewX, viewY = view_->ViewY;
  TPictureRequest request;
  request.ManageColours = args_.ManageColours;
  TPictureLoad load;
  if (!ReadPicture(file, page_, request, load)) return false;
  // The picture read stays in the reader until it is known to be the one
  // shown, or the file as it is now with a picture of the same size.
  if (!load.Ok)
    wholeRefused_ = load.Reason;
  else if (load.Width != pictureWidth_ || load.Height != pictureHeight_)
    wholeRefused_ = "the file has changed since it was shown (its picture is now " + std::to_string(load.Width) +
                    " x " + std::to_string(load.Height) + ")";
  if (!wholeRefused_.empty()) {
    reader_->GiveUp();
    return refuse();
  }
  const bool changed = !(load.Stamp == stamp_);
  TakePicture();
  reduced_ = false;
  stamp_ = load.Stamp;
  pictureWidth_ = load.Width;
  pictureHeight_ = load.Height;
  view_->Update();
  if (fit != TViewerView::vfNone) {
    view_->FitPicture(fit);
  } else {
    view_->SetZoom(zoom);
    view_->SetViewX(viewX);
    view_->SetViewY(viewY);
  }
  UpdateCaption();
  if (changed) Notify(file + " has changed since it was shown: the window shows the file as it is now");
  return true;
}

void TViewerForm::NoteDamage(const std::string& File, const TPictureLoad& Load) {
  damage_ = Load.Damage;
  if (damage_.empty()) return;
  // It shows, but not whole: a run that met it ends with status 1 too.
  hadErrors_ = true;
  SayOnStandardError(File + " is damaged: " + damage_);
}

void TViewerForm::DrawOnePixelPictures(bool Yes) {
  // The controls leave out layers below two pixels a side: an empty control
  // holds a one-pixel placeholder. A picture that was read is drawn
  // whatever its size.
  const int32_t smallest = Yes ? 1 : 2;
  view_->MinLayerSize = smallest;
  navigator_->MinLayerSize = smallest;
}

const std::string& TViewerForm::ShownFile() const {
  static const std::string none;
  if (showingSecond_) return args_.Second;
  return pictures_.empty() ? none : pictures_[current_];
}

void TViewerForm::ClearOverlays() {
  view_->CancelInteraction();
  view_->DeSelect();
  if (view_->GetLayerCount() > 1) {
    view_->SetCurrentLayer(0);
    while (view_->GetLayerCount() > 1) view_->RemoveLayer(view_->GetLayerCount() - 1);
  }
  if (view_->ObjectCount() > 0) view_->ClearObjects();
  unsaved_ = false;
  ForgetQuestion();
}

bool TViewerForm::HasOverlays() {
  if (view_->GetLayerCount() > 1) return true;
  for (const ObjectHandle h : view_->DrawOrder)
    if ((view_->GetRecord(h)->Style & visVisible) != 0) return true;
  return false;
}

void TViewerForm::NextPicture(int32_t Step) {
  const auto count = static_cast<int64_t>(pictures_.size());
  if (count < 2) return;
  if (!MayLeavePicture(Step > 0 ? "shows the next picture" : "shows the previous picture")) return;
  const int64_t next = ((static_cast<int64_t>(current_) + Step) % count + count) % count;
  ShowPicture(static_cast<size_t>(next), 0);
}

void TViewerForm::NextPage(int32_t Step) {
  if (!shown_ || pictures_.empty()) return;
  const int64_t next = int64_t{page_} + Step;
  if (next < 0 || next > INT32_MAX) return;
  if (pageCount_ > 0 ? next >= pageCount_
                     : !HasPicturePage(view_->GetIOComponent(), pictures_[current_], static_cast<int32_t>(next)))
    return;
  if (!MayLeavePicture(Step > 0 ? "shows the next page" : "shows the previous page")) return;
  ShowPicture(current_, static_cast<int32_t>(next));
}

void TViewerForm::Arrow(uint16_t Key) {
  int32_t maxX = 0, maxY = 0;
  view_->GetMaxViewXY(maxX, maxY);
  const int32_t stepX = std::max(view_->ClientWidth() / 8, 16), stepY = std::max(view_->ClientHeight() / 8, 16);
  switch (Key) {
    case VK_LEFT:
      if (maxX > 0)
        view_->SetViewX(std::max(view_->ViewX - stepX, 0));
      else
        NextPicture(-1);
      break;
    case VK_RIGHT:
      if (maxX > 0)
        view_->SetViewX(std::min(view_->ViewX + stepX, maxX));
      else
        NextPicture(1);
      break;
    case VK_UP:
      if (maxY > 0) view_->SetViewY(std::max(view_->ViewY - stepY, 0));
      break;
    case VK_DOWN:
      if (maxY > 0) view_->SetViewY(std::min(view_->ViewY + stepY, maxY));
      break;
    default: break;
  }
}

void TViewerForm::Escape() {
  if (view_->Selected || view_->SelectedObjectCount() > 0) {
    view_->DeSelect();
    if (view_->SelectedObjectCount() > 0) view_->DeselectAllAndUpdate();
    return;
  }
  if (InMode()) {
    LeaveMode();
    return;
  }
  Quit();
}

bool TViewerForm::InMode() {
  return view_->GetMouseInteract() != TIMMouseInteract{miScroll} || !view_->GetVectInteract().empty();
}

void TViewerForm::LeaveMode() {
  view_->CancelInteraction();
  view_->SetVectInteract({});
  SetMode({miScroll});
}

void TViewerForm::KeepModeOnWholePicture() {
  // What the modes make (selections, objects, layers) is placed in the
  // pixels of the picture as it is held: on a picture read reduced it
  // would land at a fraction of its place once the picture is read whole.
  // The mode goes on as when its key is pressed on this picture: on the
  // whole picture, or not at all.
  if (!reduced_ || !InMode()) return;
  if (!ReadWholePicture("for the mode in force (the window goes back to panning)")) LeaveMode();
}

namespace {

std::string PercentText(double zoom) {
  char text[32];
  std::snprintf(text, sizeof text, zoom < 10 ? "%.1f %%" : "%.0f %%", zoom);
  return text;
}

// A file's name as the title shows it: the name without its folder, bytes
// that are not UTF-8 (a name in another encoding) as \xNN.
std::string TitleName(const std::string& file) {
  const std::string name = std::filesystem::path(file).filename().string();
  return EscapedUtf8(name.empty() ? file : name);
}

}  // namespace

void TViewerForm::UpdateCaption() {
  if (captionHeld_) return;
  std::string text;
  const std::string place = " (" + std::to_string(current_ + 1) + "/" + std::to_string(pictures_.size()) + ")";
  if (!args_.Video.empty()) {
    text = EscapedUtf8(args_.Video);
  } else if (loading_) {
    // The picture being read, and that it loads.
    text = TitleName(loadingFile_);
    if (pictures_.size() > 1 && loadingFile_ == pictures_[current_]) text += place;
    text += " - loading";
  } else if (!pictures_.empty()) {
    // The title names what is shown: after a transition the --second
    // picture (which Ctrl+S then saves).
    text = TitleName(ShownFile());
    if (pictures_.size() > 1 && !showingSecond_) text += place;
    if (!shown_) {
      text += " - cannot be read";
    } else {
      // A picture read reduced says its own size and the zoom of it.
      const TIMBitmap& picture = *view_->GetLayer(0)->Bitmap;
      const int32_t width = reduced_ ? pictureWidth_ : picture.Width();
      const int32_t height = reduced_ ? pictureHeight_ : picture.Height();
      text += " - " + std::to_string(width) + " x " + std::to_string(height);
      if (!damage_.empty()) text += " - damaged";
      if (pageCount_ > 1)
        text += " - page " + std::to_string(page_ + 1) + "/" + std::to_string(pageCount_);
      else if (pageCount_ == 0 && page_ > 0)
        text += " - page " + std::to_string(page_ + 1);
      const double shrink = reduced_ && width > 0 ? static_cast<double>(picture.Width()) / width : 1.0;
      text += " - " + PercentText(view_->GetZoom() * shrink);
    }
  }
  const std::string caption = text.empty() ? "viewer" : text + " - viewer";
  if (caption != Caption) Caption = caption;
}

void TViewerForm::ViewKeyDown(uint16_t& Key, TShiftState Shift) {
  swallowChar_ = false;
  // While a picture is read only quitting is taken (see ReadPicture).
  if (loading_ && !IsQuitKey(Key, Shift)) {
    Key = 0;
    return;
  }
  const TViewerKey* entry = FindViewerKey(Key, Shift);
  // A shift key alone is the start of a combination, not an answer.
  if (!IsShiftKey(Key)) {
    // A line the window said goes with the next key.
    if (!notice_.empty()) {
      if (said_ == notice_) Say("");
      notice_.clear();
    }
    // Any key closes the keys' list; Escape and F1 do nothing else.
    if (!view_->KeyHelp().empty()) {
      view_->SetKeyHelp({});
      if (Key == VK_ESCAPE || Key == kHelpKey) {
        Key = 0;
        swallowChar_ = true;
        return;
      }
    }
    // Escape and Ctrl+Q answer the question to quit, the key that asked to
    // leave the picture the question to leave it; any other key goes on.
    const bool answers = quitAsked_ ? IsQuitKey(Key, Shift) : leaveAsked_ && entry == leaveKey_;
    if (!answers) ForgetQuestion();
  }
  if (entry) {
    keyActing_ = entry;
    entry->Action(*this);
    keyActing_ = nullptr;
    Key = 0;
    // The character this key types next ("+" of the + key) is not a
    // second command.
    swallowChar_ = true;
  }
}

// Keys found by the character they type: "+" is Shift+= on some keyboards,
// a key of its own on others, and the keypad's on all.
void TViewerForm::ViewKeyPress(uint32_t& Key) {
  if (loading_) {
    Key = 0;
    return;
  }
  if (swallowChar_) {
    swallowChar_ = false;
    Key = 0;
    return;
  }
  if (const TViewerChar* entry = FindViewerChar(Key)) {
    entry->Action(*this);
    Key = 0;
  }
}

// In the memo the keys type, but for Escape, which closes it, and Ctrl+Q,
// which quits (asking first); while the question to quit shows, Escape
// answers it as it says. Any other key is new text: a question goes.
void TViewerForm::MemoKeyDown(uint16_t& Key, TShiftState Shift) {
  if (IsShiftKey(Key)) return;
  if (IsQuitKey(Key, Shift) && (Key != VK_ESCAPE || quitAsked_)) {
    // The question, if one is asked, names the key.
    keyActing_ = FindViewerKey(Key, Shift);
    Key = 0;
    Quit();
    keyActing_ = nullptr;
    return;
  }
  ForgetQuestion();
  if (Key == VK_ESCAPE) {
    Key = 0;
    ToggleMemo();
  }
}

bool TViewerForm::SetMode(TIMMouseInteract Mode) {
  // Selecting, zooming by the mouse, layers and objects work on the
  // picture's own pixels.
  if (Mode != TIMMouseInteract{miScroll} && !ReadWholePicture("for this mode")) return false;
  view_->SetMouseInteract(Mode);
  return true;
}

namespace {

// The drawing tools in the order the key steps through them.
struct TDrawTool {
  const char* Name;
  TIMVInteractionItems Interaction;
  uint8_t EndShape;  // an arrowhead at the end
};
const TDrawTool kDrawTools[] = {
    {"line", viCreateLine, 0},
    {"arrow", viCreateLine, 2},
    {"box", viCreateBox, 0},
    {"ellipse", viCreateEllipse, 0},
    {"text (type, Return ends)", viCreateText, 0},
    {"memo (type, Escape ends)", viCreateMemo, 0},
    {"ruler", viCreateRuler, 0},
    {"polyline (click the points, double-click ends)", viCreatePolyline, 0},
    {"angle (click three points)", viCreateAngle, 0},
    {"labelled line", viCreateLabelledLine, 0},
};

}  // namespace

void TViewerForm::EditObjects() {
  view_->CancelInteraction();
  if (!SetMode({})) return;
  view_->SetVectInteract({viEditObjects});
  Print("objects: click selects, Shift+click adds, the grips move and resize, F2 edits a text\n");
}

void TViewerForm::NextDrawTool() {
  view_->CancelInteraction();
  if (!SetMode({})) return;
  drawTool_ = (drawTool_ + 1) % static_cast<int32_t>(std::size(kDrawTools));
  const TDrawTool& tool = kDrawTools[static_cast<size_t>(drawTool_)];
  TIMVItemRecord& t = *view_->GetRecord(kHandleTemplate);
  t.EndShape = tool.EndShape;
  if (tool.Interaction == viCreateLabelledLine && !t.Text) t.Text = std::make_unique<std::string>("label");
  if (tool.Interaction != viCreateLabelledLine) t.Text.reset();
  view_->SetVectInteract({tool.Interaction});
  Print(std::string("draw: ") + tool.Name + "\n");
}

void TViewerForm::DropObjects() {
  if (view_->SelectedObjectCount() == 0) return;
  // Objects keep their handles for good: a dropped one is hidden and can no
  // longer be selected.
  for (ObjectHandle h : view_->SelectedObjects) view_->GetRecord(h)->Style = 0;
  view_->DeselectAllAndUpdate();
  view_->DoVectorialChanged();
  view_->Update();
}

void TViewerForm::AddSquareLayer() {
  if (!ReadWholePicture("to add a layer")) return;
  const int32_t side = std::max(std::min(view_->ImageWidth, view_->ImageHeight) / 3, 8);
  const int32_t x = std::max((view_->ImageWidth - side) / 2, 0), y = std::max((view_->ImageHeight - side) / 2, 0);
  const int32_t index = view_->AddLayer();
  TIMLayer* layer = view_->GetLayer(index);
  layer->Bitmap->AllocateImage(side, side, im24RGB);
  // A new layer over the next ones sits a little lower and further right.
  const int32_t shift = (index - 1) * side / 4;
  layer->Bitmap->FillWithValue(static_cast<double>(index % 2 ? RGB(255, 140, 0) : RGB(0, 120, 255)));
  layer->OffsetX = x + shift;
  layer->OffsetY = y + shift;
  layer->Opacity = 170;
  MarkUnsaved();
  view_->SetCurrentLayer(index);
  view_->Update();
  view_->Invalidate();
  SetMode({miMoveLayers, miResizeLayers});
}

void TViewerForm::SwitchLayerTurning() {
  const TIMMouseInteract mode = view_->GetMouseInteract();
  if (!mode.contains(miMoveLayers)) return;
  Print(view_->SwitchLayerResizeRotate() ? "layers: dragging turns them (R: resize)\n"
                                         : "layers: dragging resizes them (R: turn)\n");
}

void TViewerForm::ToggleNavigator() {
  if (navigator_->Visible()) {
    view_->SetNavigator(nullptr);
    navigator_->SetVisible(false);
  } else {
    navigator_->SetVisible(true);
    view_->SetNavigator(navigator_);
    view_->Update();
  }
  view_->SetFocus();
}

void TViewerForm::ToggleMemo() {
  if (memo_->Visible()) {
    memo_->SetVisible(false);
    // Not while a picture is read (the view takes no input then): the
    // view takes the keys again when the read ends.
    if (view_->CanFocus()) view_->SetFocus();
    return;
  }
  // Text typed now is new work: quitting asks again.
  ForgetQuestion();
  if (memo_->TextBuffer.empty()) {
    // What to do is a hint of the empty memo, not text of it.
    memo_->TextHint = "Type here; Escape closes the memo.";
    memo_->Formats.clear();
    memo_->CharFormats.clear();
    memo_->Reset();
  }
  memo_->SetVisible(true);
  memo_->Update();
  memo_->SetFocus();
}

void TViewerForm::Deselect() { view_->DeSelect(); }

void TViewerForm::ZoomBy(double Factor) {
  // A reduced picture is read whole before its pixels would show enlarged;
  // one that cannot be zooms in only as far as what was read, at its size.
  if (reduced_ && view_->GetZoom() * Factor > 100 && !ReadWholePicture("to zoom in further") && Factor > 1) {
    view_->SetZoom(std::max(view_->GetZoom(), 100.0));
    return;
  }
  view_->SetZoom(view_->GetZoom() * Factor);
}

void TViewerForm::Fit() {
  view_->FitPicture(TViewerView::vfWindow);
  if (reduced_ && view_->GetZoom() > 100 && !ReadWholePicture("to fill the window")) view_->SetZoom(100);
}

void TViewerForm::PlayTransition() {
  if (args_.Second.empty()) {
    Print("no --second picture to change to\n");
    return;
  }
  if (pictures_.empty()) return;
  // Back from the --second picture: the list's picture at the page it had.
  const bool toSecond = !showingSecond_;
  const std::string next = toSecond ? args_.Second : pictures_[current_];
  const int32_t page = toSecond ? 0 : listPage_;
  if (!MayLeavePicture("changes to the other picture")) return;
  // The picture shown now is kept as it looks, the new one loaded and laid
  // out, then the effect reveals it; what was drawn stays behind, as when
  // stepping to another picture.
  view_->PrepareTransition();
  TPictureRequest request;
  request.ManageColours = args_.ManageColours;
  TPictureLoad load;
  if (!ReadPicture(next, page, request, load)) return;
  if (!load.Ok) {
    // Said where the person looks, and the run ends with status 1, as for
    // any picture that cannot be shown; the picture shown stays.
    hadErrors_ = true;
    Notify("cannot read " + next + ": " + load.Reason);
    view_->Update();
    UpdateCaption();
    return;
  }
  // The title keeps naming the picture shown until the effect has revealed
  // the new one.
  captionHeld_ = true;
  ClearOverlays();
  stamp_ = load.Stamp;
  wholeRefused_.clear();
  if (toSecond) listPage_ = page_;
  showingSecond_ = toSecond;
  shown_ = true;
  DrawOnePixelPictures(true);
  reduced_ = false;
  pictureWidth_ = load.Width;
  pictureHeight_ = load.Height;
  page_ = load.Page;
  pageCount_ = load.Pages;
  NoteDamage(next, load);
  view_->TakeFitted([this] { TakePicture(); }, TViewerView::vfShrink);
  // At its end the effect leaves the new picture as the view draws it, not
  // its own last frame: that one falls short of the end (a fade out even
  // ends on the background alone).
  if (!view_->RunTransition(effect_, -1, tmLinear, true)) {
    captionHeld_ = false;
    UpdateCaption();
  }
}

void TViewerForm::NextEffect() {
  effect_ = effect_ % kEffectCount + 1;
  Print("effect " + std::to_string(effect_) + ": " + std::string(EffectTable[size_t(effect_ - 1)].Name) + "\n");
}

namespace {

// Why File could not be written, in a person's words: the system's reason
// ("No such file or directory", "Not a directory", "Permission denied"),
// without the path the writer's message repeats.
std::string SaveFailureReason(const std::exception& Error) {
  const std::string text = Error.what();
  const std::string head = "Cannot create file \"";
  if (text.compare(0, head.size(), head) != 0) return text;
  const size_t end = text.rfind("\". ");
  if (end != std::string::npos && end >= head.size()) return text.substr(end + 3);
  return text;
}

}  // namespace

bool TViewerForm::Save() {
  if (args_.Out.empty()) {
    Notify("no --out file to save to");
    return false;
  }
  // Until it is saved, the run ends saying that the last save failed.
  saveFailed_ = true;
  if (!ReadWholePicture("to save it")) return false;
  // What is seen is saved: with layers or objects, their composition.
  TImagingIO& io = SavingIO();
  std::string reason;
  try {
    io.SaveFileByExtension(args_.Out);
  } catch (const std::exception& e) {
    io.AbortFlag.store(1);
    reason = SaveFailureReason(e);
  }
  if (io.AbortFlag.load() != 0) {
    // Said where the person looks, as a refused save is; what is drawn
    // stays unsaved, and quitting still asks.
    Notify("cannot save " + args_.Out + (reason.empty() ? "" : ": " + reason));
    return false;
  }
  saveFailed_ = false;
  Print("saved " + std::filesystem::absolute(args_.Out).string() + "\n");
  unsaved_ = false;
  ForgetQuestion();
  return true;
}

bool TViewerForm::SaveWithParameters() {
  if (args_.Out.empty()) {
    // Said in the window as well, as Ctrl+S says it.
    Notify("no --out file to save to");
    return false;
  }
  std::string ext = std::filesystem::path(args_.Out).extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  int32_t kind = SaveKindOfExtension(ext);
  if (kind == 0 && ext.size() > 1) kind = FileKindOfExtension(ext.substr(1));
  if (kind == 0) {
    saveFailed_ = true;
    Notify("no format saves " + args_.Out);
    return false;
  }
  if (!ReadWholePicture()) {
    saveFailed_ = true;
    return false;
  }
  // The dialog previews what will be saved.
  TImagingIO& io = SavingIO();
  io.Parameters().FileKind = kind;
  if (!io.ShowPreviewsDialog(TIOPreviewPages{iopgFileType})) {
    // A dialog ended by a signal ending the program was not cancelled.
    if (!MessageLoopEndRequested()) Print("not saved: the parameters dialog was cancelled\n");
    return false;
  }
  return Save();
}

void TViewerForm::PrintKeys() {
  view_->SetKeyHelp(ViewerKeyLines());
  Print("keys:\n" + ViewerKeyHelp());
}

void TViewerForm::Quit() {
  // The window may stay: the question about unsaved work (MayClose).
  Close();
  quit_ = !Showing();
}

void TViewerForm::MarkUnsaved() {
  unsaved_ = true;
  // New work since the question: quitting asks again.
  ForgetQuestion();
}

bool TViewerForm::HasUnsavedWork() { return DrawnWorkUnsaved() || MemoHasText(); }

bool TViewerForm::DrawnWorkUnsaved() { return unsaved_ && HasOverlays(); }

TImagingIO& TViewerForm::SavingIO() {
  if (!HasOverlays()) return view_->GetIOComponent();
  auto composition = std::make_unique<TIMBitmap>();
  view_->RenderLayersToBitmap(*composition);
  if (!compositionSaver_) compositionSaver_ = std::make_unique<TImagingIO>();
  compositionSaver_->ReplaceWorkBitmap(composition.get());
  composition_ = std::move(composition);
  return *compositionSaver_;
}

bool TViewerForm::MemoHasText() const { return memo_->TextLength > 0; }

bool TViewerForm::MayClose() {
  if (quitAsked_ || !HasUnsavedWork()) return true;
  // The question names the key that asked (the window's close button
  // presses none).
  const std::string again =
      (keyActing_ ? ViewerKeyName(keyActing_->Key, keyActing_->Shift) : std::string("Closing the window")) +
      " again quits without ";
  std::string question;
  if (!DrawnWorkUnsaved()) {
    // Only the memo: nothing saves it, it is not part of the picture.
    question = "The memo's text is not saved anywhere. " + again + "it; any other key goes on.";
  } else if (MemoHasText()) {
    question = args_.Out.empty()
                   ? "The objects and layers drawn over the picture and the memo's text are not saved (no --out file "
                     "was given). " + again + "them; any other key goes on."
                   : "The objects and layers drawn over the picture and the memo's text are not saved. " + again +
                         "them; Ctrl+S saves the objects and layers; any other key goes on.";
  } else {
    question = args_.Out.empty()
                   ? "The objects and layers drawn over the picture are not saved (no --out file was given). " +
                         again + "them; any other key goes on."
                   : "The objects and layers drawn over the picture are not saved. " + again +
                         "them; Ctrl+S saves them; any other key goes on.";
  }
  Ask(question);
  quitAsked_ = true;
  return false;
}

bool TViewerForm::MayLeavePicture(const std::string& Leaving) {
  if (leaveAsked_ && leaveKey_ == keyActing_) {
    ForgetQuestion();
    return true;
  }
  if (!DrawnWorkUnsaved()) return true;
  const std::string again =
      (keyActing_ ? ViewerKeyName(keyActing_->Key, keyActing_->Shift) + " again " : "Asked again, the viewer ") +
      Leaving + " without them";
  Ask(args_.Out.empty() ? "The objects and layers drawn over the picture are not saved (no --out file was given). " +
                              again + "; any other key stays on this picture."
                        : "The objects and layers drawn over the picture are not saved. " + again +
                              "; Ctrl+S saves them; any other key stays on this picture.");
  leaveAsked_ = true;
  leaveKey_ = keyActing_;
  return false;
}

void TViewerForm::Ask(const std::string& Question) {
  ForgetQuestion();
  // The question takes the place of what the window said before.
  said_.clear();
  question_ = Question;
  view_->SetMessage(Question);
  Print(Question + "\n");
}

void TViewerForm::ForgetQuestion() {
  if (!quitAsked_ && !leaveAsked_ && question_.empty()) return;
  quitAsked_ = false;
  leaveAsked_ = false;
  leaveKey_ = nullptr;
  question_.clear();
  view_->SetMessage(said_);
}

void TViewerForm::Say(const std::string& Text) {
  said_ = Text;
  // A question stays on screen until it is answered: what the window says
  // meanwhile (a picture loaded, a reason) comes before it.
  if (question_.empty())
    view_->SetMessage(Text);
  else
    view_->SetMessage(Text.empty() ? question_ : Text + " " + question_);
}
