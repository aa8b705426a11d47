#include "viewer/viewerform.h"

#include <cctype>
#include <iterator>
#include <cstdio>
#include <filesystem>

#include "imaging/io/imagingio.h"
#include "imaging/io/ioregistry.h"
#include "imaging/io/wrappers/ioformats.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/view/display/imlayer.h"
#include "imaging/view/text/imtextcontrol.h"
#include "imaging/view/transitions/imtransitiontable.h"
#include "imaging/view/display/imviewhelpers.h"
#include "platform/ui/input.h"
#include "viewer/viewerkeys.h"

namespace {

constexpr int32_t kNavigatorWidth = 200;
constexpr int32_t kNavigatorHeight = 150;
constexpr int32_t kNavigatorMargin = 8;

}  // namespace

TViewerForm::TViewerForm(const TViewerArgs& Args) : args_(Args) {
  if (args_.Effect >= 1 && args_.Effect <= kEffectCount) effect_ = args_.Effect;
  Print = [](const std::string& text) {
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
  };
  Caption = "viewer - " + (args_.File.empty() ? args_.Video : args_.File);
  BorderStyle = bsSizeable;
  SetBounds(0, 0, args_.Width, args_.Height);
  view_ = TComponent::CreateOwned<TImagingVect>(*this, this);
  view_->SetBackgroundStyle(imbsChessboard);
  view_->MouseWheelParams->ZoomAtCursor = true;
  view_->OnKeyDown = [this](TObject*, uint16_t& Key, TShiftState Shift) { ViewKeyDown(Key, Shift); };
  // New objects are drawn in a colour that stands out on photographs, with
  // a pen wide enough to grab.
  TIMVItemRecord& t = *view_->GetRecord(kHandleTemplate);
  t.PenColor = RGB(255, 40, 40);
  t.PenWidth = 3;
  if (t.Font) t.Font->lfHeight = -48;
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
  memo_->OnKeyDown = [this](TObject*, uint16_t& Key, TShiftState Shift) {
    if (Key == VK_ESCAPE) {
      Key = 0;
      ToggleMemo();
    }
  };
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
  if (view_) Layout();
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
      std::fprintf(stderr, "viewer: cannot open the video source %s\n", source.c_str());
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
      view_->ZoomToFit();
    }
    return true;
  }
  io.LoadFileByExtension(args_.File);
  if (io.AbortFlag.load() != 0 || view_->IsEmpty()) {
    std::fprintf(stderr, "viewer: cannot read %s\n", args_.File.c_str());
    return false;
  }
  view_->Update();
  Fit();
  return true;
}

void TViewerForm::ViewKeyDown(uint16_t& Key, TShiftState Shift) {
  if (const TViewerKey* entry = FindViewerKey(Key, Shift)) {
    entry->Action(*this);
    Key = 0;
  }
}

void TViewerForm::SetMode(TIMMouseInteract Mode) { view_->SetMouseInteract(Mode); }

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
  SetMode({});
  view_->SetVectInteract({viEditObjects});
  Print("objects: click selects, Shift+click adds, the grips move and resize, F2 edits a text\n");
}

void TViewerForm::NextDrawTool() {
  view_->CancelInteraction();
  drawTool_ = (drawTool_ + 1) % static_cast<int32_t>(std::size(kDrawTools));
  const TDrawTool& tool = kDrawTools[static_cast<size_t>(drawTool_)];
  SetMode({});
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
  view_->SetCurrentLayer(index);
  view_->Update();
  view_->Invalidate();
  SetMode({miMoveLayers, miResizeLayers, miRotateLayers});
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
    view_->SetFocus();
    return;
  }
  if (memo_->TextBuffer.empty()) {
    memo_->TextBuffer = "Type here; Escape closes the memo.";
    memo_->Formats.clear();
    memo_->CharFormats.clear();
    memo_->Reset();
    memo_->CaretPos = memo_->TextLength;
  }
  memo_->SetVisible(true);
  memo_->Update();
  memo_->SetFocus();
}

void TViewerForm::Deselect() { view_->DeSelect(); }

void TViewerForm::ZoomBy(double Factor) { view_->SetZoom(view_->GetZoom() * Factor); }

void TViewerForm::Fit() { view_->ZoomToFit(); }

void TViewerForm::PlayTransition() {
  if (args_.Second.empty()) {
    Print("no --second picture to change to\n");
    return;
  }
  const std::string& next = showingSecond_ ? args_.File : args_.Second;
  // The picture shown now is kept, the new one loaded and laid out, then
  // the effect reveals it.
  view_->PrepareTransition();
  TImagingIO& io = view_->GetIOComponent();
  io.LoadFileByExtension(next);
  if (io.AbortFlag.load() != 0) {
    std::fprintf(stderr, "viewer: cannot read %s\n", next.c_str());
    view_->Update();
    return;
  }
  view_->Update();
  view_->ZoomToFit();
  showingSecond_ = !showingSecond_;
  view_->RunTransition(effect_);
}

void TViewerForm::NextEffect() {
  effect_ = effect_ % kEffectCount + 1;
  Print("effect " + std::to_string(effect_) + ": " + std::string(EffectTable[size_t(effect_ - 1)].Name) + "\n");
}

bool TViewerForm::Save() {
  if (args_.Out.empty()) {
    std::fprintf(stderr, "viewer: no --out file to save to\n");
    return false;
  }
  // What is seen is saved: with layers, their composition.
  std::unique_ptr<TIMBitmap> flat;
  std::unique_ptr<TImagingIO> own;
  TImagingIO* io = &view_->GetIOComponent();
  bool objects = false;
  for (const ObjectHandle h : view_->DrawOrder) objects = objects || (view_->GetRecord(h)->Style & visVisible) != 0;
  if (view_->GetLayerCount() > 1 || objects) {
    flat = std::make_unique<TIMBitmap>();
    if (view_->GetLayerCount() > 1)
      view_->RenderLayersToBitmap(*flat);
    else
      flat->AssignFrom(*view_->IMBitmap);
    if (objects) {
      // The objects are drawn in picture pixels (not through the zoom) onto
      // a 24-bit copy held in a class-library bitmap, the way the window's
      // back buffer receives them.
      if (flat->GetPixelFormat() != im24RGB) flat->ChangePixelFormat(im24RGB);
      if (TBitmap* canvas = flat->GetVclBitmap())
        view_->DrawAllObjects(flat.get(), false, -1, view_->GetObjAntialias(), *canvas);
      flat->SetLocation(imInMemory);
    }
    own = std::make_unique<TImagingIO>();
    own->ReplaceWorkBitmap(flat.get());
    io = own.get();
  }
  io->SaveFileByExtension(args_.Out);
  if (io->AbortFlag.load() != 0) {
    std::fprintf(stderr, "viewer: cannot save %s\n", args_.Out.c_str());
    return false;
  }
  Print("saved " + std::filesystem::absolute(args_.Out).string() + "\n");
  return true;
}

bool TViewerForm::SaveWithParameters() {
  if (args_.Out.empty()) {
    std::fprintf(stderr, "viewer: no --out file to save to\n");
    return false;
  }
  std::string ext = std::filesystem::path(args_.Out).extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  int32_t kind = SaveKindOfExtension(ext);
  if (kind == 0 && ext.size() > 1) kind = FileKindOfExtension(ext.substr(1));
  if (kind == 0) {
    std::fprintf(stderr, "viewer: no format saves %s\n", args_.Out.c_str());
    return false;
  }
  TImagingIO& io = view_->GetIOComponent();
  io.Parameters().FileKind = kind;
  if (!io.ShowPreviewsDialog(TIOPreviewPages{iopgFileType})) {
    Print("not saved: the parameters dialog was cancelled\n");
    return false;
  }
  return Save();
}

void TViewerForm::PrintKeys() { Print("keys:\n" + ViewerKeyHelp()); }

void TViewerForm::Quit() {
  quit_ = true;
  Close();
}
