// The display control's layers and the layers file.
#include <algorithm>
#include <array>
#include <cstring>
#include <exception>

#include "imaging/iocomponent/imagingio.h"
#include "imaging/model/core/imutils.h"
#include "imaging/model/filters/imfilters.h"
#include "imaging/view/display/imagingview.h"
#include "imaging/view/display/imlayer.h"
#include "imaging/view/display/imlayersfile.h"
#include "platform/sysutils.h"

namespace {

double BackgroundValue(TColor background) {
  return static_cast<double>(static_cast<uint32_t>(ColorToRGB(background)));
}

}  // namespace

int32_t TImagingView::GetLayerCount() { return static_cast<int32_t>(Layers.size()); }

TIMLayer* TImagingView::GetLayer(int32_t Index) {
  // A bad index is the caller's error, but reading past the list is not an
  // answer: it raises the list's index error.
  if (Index < 0 || Index >= GetLayerCount())
    throw EListError("List index out of bounds (" + IntToStr(Index) + ")");
  return Layers[static_cast<size_t>(Index)].get();
}

TIMLayer* TImagingView::CurrentLayer() { return GetLayer(LayersCurrent); }

void TImagingView::SetCurrentLayer(int32_t Index) {
  if (Index < 0 || Index >= GetLayerCount() || Index == LayersCurrent) return;
  // LayersCurrent is out of range while a removal picks the next current one.
  if (LayersCurrent >= 0 && LayersCurrent < GetLayerCount()) Layers[size_t(LayersCurrent)]->Bitmap = IMBitmap;
  const bool selection = GetSelectionActive();
  if (selection) PushSelection();
  int32_t i = Index;
  while (i > 0 && !Layers[size_t(i)]->Selectable) --i;
  LayersCurrent = i;
  IMBitmap = Layers[size_t(i)]->Bitmap;
  Bitmap = IMBitmap->VclBitmap();
  if (selection) PopSelection(true, 2);  // moved by the layer offset
  NotifyBitmapChange();
  Update();
}

int32_t TImagingView::AddLayer() {
  Layers.push_back(std::make_unique<TIMLayer>(this, false, IMBitmap));
  const int32_t index = GetLayerCount() - 1;
  SetCurrentLayer(index);
  Clear();
  return index;
}

void TImagingView::RemoveLayer(int32_t Index) {
  const int32_t count = GetLayerCount();
  if (count < 2 || Index < 0 || Index >= count) return;
  Layers[size_t(LayersCurrent)]->Bitmap = IMBitmap;
  // A mask goes with the layer it masks, unless that would leave no layer:
  // then it stays as a plain layer.
  bool withMask = Index + 1 < count && Layers[size_t(Index + 1)]->MaskLayer != 0;
  if (withMask && count == 2) {
    Layers[size_t(Index + 1)]->MaskLayer = 0;
    withMask = false;
  }
  const int32_t removed = withMask ? 2 : 1;
  int32_t current = LayersCurrent;
  if (current >= Index && current < Index + removed)
    current = std::min(Index, count - removed - 1);
  else if (current > Index)
    current -= removed;
  // Nothing may point at a freed bitmap in between.
  LayersCurrent = -1;
  IMBitmap = Layers[0]->Bitmap;
  Layers.erase(Layers.begin() + Index, Layers.begin() + Index + removed);
  IMBitmap = Layers[0]->Bitmap;
  SetCurrentLayer(current);
}

void TImagingView::ResetLayers() {
  for (int32_t i = GetLayerCount() - 1; i >= 1; --i) {
    RemoveLayer(i);
    SetCurrentLayer(0);
    Layers[0]->SetDefaults();
  }
  Clear();
}

void TImagingView::SyncLayers() {
  if (Layers.empty() || IMBitmap == nullptr) return;
  if (GetLegacyBitmap() && IMBitmap->Location() == imTBitmap) IMBitmap->SyncWithVclBitmap();
  Layers[size_t(LayersCurrent)]->Bitmap = IMBitmap;
  ImageWidth = Layers[0]->GetWidth();
  ImageHeight = Layers[0]->GetHeight();
  if (!LayersSync || GetLayerCount() < 2) return;
  for (const auto& layer : Layers) {
    ImageWidth = std::max(ImageWidth, layer->GetWidth());
    ImageHeight = std::max(ImageHeight, layer->GetHeight());
  }
  for (const auto& layer : Layers) {
    TIMBitmap& b = *layer->Bitmap;
    if (layer->GetWidth() != ImageWidth || layer->GetHeight() != ImageHeight) {
      // The old area keeps its alpha (255 when the layer had none); the new
      // area is see-through.
      b.GetAlphaBitmap();
      b.ResizeCanvas(ImageWidth, ImageHeight, BackgroundValue(Background), 0, 0, 0);
    }
    if (b.HasAlphaBitmap()) {
      TIMBitmap& alpha = *b.GetAlphaBitmap();
      if (alpha.Width() != b.Width() || alpha.Height() != b.Height())
        alpha.ResizeCanvas(b.Width(), b.Height(), 0, 0, 0, 0);
    }
  }
}

int32_t TImagingView::FindLayerAt(int32_t X, int32_t Y, bool SelectableOnly) {
  const bool anywhere = GetSelectionOptions().contains(imsoSelectTranspLayers);
  for (int32_t i = GetLayerCount() - 1; i >= 0; --i) {
    TIMLayer& layer = *Layers[size_t(i)];
    if (!layer.Visible || (SelectableOnly && !layer.Selectable)) continue;
    const TRect& r = layer.ClientRect;
    if (X < r.Left || X > r.Right || Y < r.Top || Y > r.Bottom) continue;
    TIMBitmap& b = *layer.Bitmap;
    if (anywhere || !b.HasAlphaBitmap() || b.Width() <= 0 || b.Height() <= 0) return i;
    // The client point on the layer's own pixels.
    const int64_t w = std::max<int64_t>(int64_t(r.Right) - r.Left, 1), h = std::max<int64_t>(int64_t(r.Bottom) - r.Top, 1);
    const int32_t px = int32_t(std::clamp<int64_t>((int64_t(X) - r.Left) * b.Width() / w, 0, b.Width() - 1));
    const int32_t py = int32_t(std::clamp<int64_t>((int64_t(Y) - r.Top) * b.Height() / h, 0, b.Height() - 1));
    if (b.GetAlphaAt(px, py) > 0) return i;
  }
  return -1;
}

bool TImagingView::IsPointInLayer(int32_t X, int32_t Y, int32_t Index) {
  if (Index < 0 || Index >= GetLayerCount()) return false;
  TIMLayer& layer = *Layers[size_t(Index)];
  if (!layer.Visible) return false;
  if (layer.Angle != 0) {
    // Even-odd test on the rotated frame.
    bool inside = false;
    const auto& p = layer.FramePoints;
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
      if ((p[i].Y > Y) != (p[j].Y > Y)) {
        const long double xCross = p[i].X + static_cast<long double>(p[j].X - p[i].X) * (Y - p[i].Y) / (p[j].Y - p[i].Y);
        if (X < xCross) inside = !inside;
      }
    }
    return inside;
  }
  const TRect& r = layer.ClientRect;
  return X >= r.Left && X <= r.Right && Y >= r.Top && Y <= r.Bottom;
}

void TImagingView::DoLayerNotify(int32_t Layer, TIMLayerEvent Event) {
  if (OnLayerNotify) OnLayerNotify(this, Layer, Event);
}

namespace {

// Every layer (Index -1) or the one given, when it exists.
std::vector<int32_t> LayersToWork(int32_t index, int32_t count) {
  std::vector<int32_t> out;
  if (index == -1)
    for (int32_t i = 0; i < count; ++i) out.push_back(i);
  else if (index >= 0 && index < count)
    out.push_back(index);
  return out;
}

}  // namespace

void TImagingView::LayersFixSizes(int32_t Index) {
  const int32_t former = LayersCurrent;
  for (int32_t i : LayersToWork(Index, GetLayerCount())) {
    TIMLayer& layer = *Layers[size_t(i)];
    if (layer.Width == 0 && layer.Height == 0) continue;
    SetCurrentLayer(i);
    TImagingProc proc;
    proc.AttachIMBitmap(layer.Bitmap);
    proc.Resample(layer.GetWidth(), layer.GetHeight(), layer.UseScaleFilter ? layer.ScaleFilter : GetZoomFilter());
    layer.Width = layer.Height = 0;
  }
  SetCurrentLayer(former);
}

void TImagingView::LayersCropToOpaque(int32_t Index) {
  for (int32_t i : LayersToWork(Index, GetLayerCount())) {
    TImagingProc proc;
    proc.AttachIMBitmap(Layers[size_t(i)]->Bitmap);
    proc.CropToOpaqueArea();
  }
}

void TImagingView::LayersFixRotations(int32_t Index) {
  const int32_t former = LayersCurrent;
  for (int32_t i : LayersToWork(Index, GetLayerCount())) {
    TIMLayer& layer = *Layers[size_t(i)];
    if (layer.Angle == 0) continue;
    LayersFixSizes(i);
    SetCurrentLayer(i);
    const int32_t w = layer.GetWidth(), h = layer.GetHeight();
    std::array<TPoint, 4> corners{TPoint{0, 0}, TPoint{w, 0}, TPoint{w, h}, TPoint{0, h}};
    RotatePoints(corners.data(), 3, TruncClamp32(w * layer.PivotX), TruncClamp32(h * layer.PivotY), layer.Angle);
    int32_t minX = corners[0].X, minY = corners[0].Y;
    for (const TPoint& c : corners) minX = std::min(minX, c.X), minY = std::min(minY, c.Y);
    TImagingProc proc;
    proc.AttachIMBitmap(layer.Bitmap);
    layer.Bitmap->GetAlphaBitmap();  // the corners outside the picture become see-through
    proc.Rotate(layer.Angle, true, static_cast<TIMRotateQuality>(LayersRotationQuality), TColor(-1));
    layer.OffsetX += minX, layer.OffsetY += minY;
    layer.Width = layer.Height = 0;
    layer.SetAngle(0);
    TRect bounds{};
    OpaqueBounds(*layer.Bitmap, bounds);
    proc.CropToRect(bounds);
    layer.OffsetX += bounds.Left, layer.OffsetY += bounds.Top;
  }
  SetCurrentLayer(former);
}

void TImagingView::RenderLayersToBitmap(TIMBitmap& Dest) {
  if (Layers.empty()) return;
  SyncLayers();
  TIMLayer& base = *Layers[0];
  int64_t right = int64_t(base.OffsetX) + base.GetWidth(), bottom = int64_t(base.OffsetY) + base.GetHeight();
  for (const auto& layer : Layers) {
    if (layer->ClipToImage) continue;
    right = std::max(right, int64_t(layer->OffsetX) + layer->GetWidth());
    bottom = std::max(bottom, int64_t(layer->OffsetY) + layer->GetHeight());
  }
  if (right <= 0 || bottom <= 0 || !WithinPixelBudget(right, bottom)) return;
  if (Dest.IsEmpty()) Dest.AllocateImage(1, 1, im24RGB);
  Dest.ResizeCanvas(int32_t(right), int32_t(bottom), BackgroundValue(Background), 255, 0, 0);
  Dest.GetAlphaBitmap();
  // A 1:1 view of layer 0 at (0, 0) while the layers are drawn: the
  // compositor reads the image area from layer 0 again, and the layers
  // beyond it map one to one outside the zoom tables.
  const double zoomX = ZoomX, zoomY = ZoomY;
  const int32_t viewX = ViewX, viewY = ViewY, offX = ImageOffsetX, offY = ImageOffsetY;
  const int32_t zw = ZoomedWidth, zh = ZoomedHeight, iw = ImageWidth, ih = ImageHeight;
  const int32_t sw = ShownWidth, sh = ShownHeight;
  auto restore = [&] {
    ZoomX = zoomX, ZoomY = zoomY, ViewX = viewX, ViewY = viewY, ImageOffsetX = offX, ImageOffsetY = offY;
    ZoomedWidth = zw, ZoomedHeight = zh, ImageWidth = iw, ImageHeight = ih, ShownWidth = sw, ShownHeight = sh;
    UpdateZoomFactors();
  };
  ZoomX = ZoomY = 100;
  ViewX = ViewY = ImageOffsetX = ImageOffsetY = 0;
  ImageWidth = ZoomedWidth = ShownWidth = base.GetWidth();
  ImageHeight = ZoomedHeight = ShownHeight = base.GetHeight();
  UpdateZoomFactors();
  try {
    DrawLayers(Dest, nullptr, false, false, nullptr);
  } catch (...) {
    restore();
    throw;
  }
  restore();
  Update();
}

void TImagingView::UseExternalBitmap(TIMBitmap* ABitmap) {
  if (LayersCurrent < 0 || LayersCurrent >= GetLayerCount()) return;
  TIMLayer& layer = *Layers[size_t(LayersCurrent)];
  if (ABitmap == nullptr) {
    // The layer owns a new, empty bitmap of its own again.
    layer.TakeBitmap(std::make_unique<TIMBitmap>());
  } else {
    if (ABitmap == layer.Bitmap) return;
    layer.LendBitmap(ABitmap);
  }
  IMBitmap = layer.Bitmap;
  Bitmap = IMBitmap->VclBitmap();
  NotifyBitmapChange();
  Update();
}

bool TImagingView::LoadLayersFromFile(const std::string& FileName) {
  try {
    // Read only; other readers and writers are not kept out.
    TFileStream stream(FileName, fmOpenRead | fmShareDenyWrite);
    return LoadLayersFromStream(stream);
  } catch (const std::exception&) {
    LayersLoadError = "open";
    return false;
  }
}

bool TImagingView::LoadLayersFromStream(TStream& Stream) {
  // The whole file is read and checked before any layer changes, so a
  // damaged file leaves the user's layers as they were.
  TIMLayersFile file;
  TIMLayersFileLimits limits;
  limits.PixelBudget = LayersPixelBudget;
  if (!ReadLayersFile(Stream, file, LayersLoadError, limits)) return false;
  try {
    for (int32_t i = GetLayerCount() - 1; i >= 1; --i) RemoveLayer(i);
    for (size_t i = 0; i < file.Layers.size(); ++i) {
      if (i > 0) AddLayer();
      TIMLayersFileLayer& record = file.Layers[i];
      TIMLayer& layer = *Layers[i];
      ApplyLayersFileRecord(file.Version, record, layer);
      // The picture goes into this layer's own bitmap, even when the layer
      // cannot be the current one.
      if (record.Image) {
        // A bitmap kept in a class-library bitmap stays there; others take
        // the staged storage as it is.
        if (layer.Bitmap->Location() == imTBitmap)
          layer.Bitmap->AssignFrom(*record.Image);
        else
          record.Image->MoveStorageTo(*layer.Bitmap);
        record.Image.reset();
      }
      SetCurrentLayer(int32_t(i));
    }
    if (TImagingIO* io = OwnIO()) {
      io->Parameters().Width = Layers[0]->Bitmap->Width();
      io->Parameters().Height = Layers[0]->Bitmap->Height();
    }
    NotifyBitmapChange();
    Update();
  } catch (const std::exception&) {
    LayersLoadError = "memory";
    return false;
  }
  return true;
}

TIMBitmap* TImagingView::GetLayerBitmap(int32_t Index) {
  if (Index < 0 || Index >= GetLayerCount()) return nullptr;
  return Index == LayersCurrent ? IMBitmap : Layers[size_t(Index)]->Bitmap;
}

void TImagingView::SaveLayerToStream(int32_t Index, TStream& Stream, bool WithBitmap) {
  if (Index < 0 || Index >= GetLayerCount()) return;
  if (Index == LayersCurrent) Layers[size_t(Index)]->Bitmap = IMBitmap;
  Layers[size_t(Index)]->SaveToStream(Stream, WithBitmap);
}

void TImagingView::LoadLayerFromStream(int32_t Index, TStream& Stream) {
  if (Index < 0 || Index >= GetLayerCount()) return;
  if (Index == LayersCurrent) Layers[size_t(Index)]->Bitmap = IMBitmap;
  if (Layers[size_t(Index)]->LoadFromStream(Stream) && Index == LayersCurrent) {
    NotifyBitmapChange();
    Update();
  }
}

bool TImagingView::GetLayerGuid(int32_t Index, uint8_t Guid[16]) {
  if (Index < 0 || Index >= GetLayerCount()) return false;
  std::memcpy(Guid, &Layers[size_t(Index)]->Guid, 16);
  return true;
}
