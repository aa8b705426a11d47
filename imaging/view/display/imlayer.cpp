// The layer object and its stream record.
#include "imaging/view/display/imlayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "imaging/view/display/imagingview.h"
#include "platform/sysutils.h"

namespace {

void Put(std::vector<uint8_t>& b, const void* p, size_t n) {
  const auto* c = static_cast<const uint8_t*>(p);
  b.insert(b.end(), c, c + n);
}
template <class T>
void PutLe(std::vector<uint8_t>& b, T v) {  // the host is little-endian
  Put(b, &v, sizeof(v));
}

// Reads the record's fields in order; false once the record runs out.
struct TRecordReader {
  const std::vector<uint8_t>& B;
  size_t Pos = 0;
  bool Ok = true;
  bool Take(void* p, size_t n) {
    if (!Ok || B.size() - Pos < n) return Ok = false;
    std::memcpy(p, B.data() + Pos, n);
    Pos += n;
    return true;
  }
  template <class T>
  T Get() {
    T v{};
    Take(&v, sizeof(v));
    return v;
  }
};

}  // namespace

TIMLayer::TIMLayer(TImagingView* owner, bool useGivenBitmap, TIMBitmap* bitmap) : Owner(owner), Guid(CreateGuid()) {
  if (useGivenBitmap) {
    Bitmap = bitmap;
  } else {
    auto own = std::make_unique<TIMBitmap>();
    if (bitmap != nullptr && !bitmap->IsEmpty()) {
      if (bitmap->Location() != imInMemory && bitmap->Location() != imTBitmap) own->SetLocation(bitmap->Location());
      own->AllocateImage(bitmap->Width(), bitmap->Height(), bitmap->CurrentPixelFormat());
    }
    TakeBitmap(std::move(own));
  }
  SetDefaults();
}

TIMLayer::TIMLayer(TImagingView* owner, std::unique_ptr<TIMBitmap> bitmap) : Owner(owner), Guid(CreateGuid()) {
  TakeBitmap(std::move(bitmap));
  SetDefaults();
}

TIMLayer::~TIMLayer() = default;

void TIMLayer::TakeBitmap(std::unique_ptr<TIMBitmap> b) {
  Bitmap = b.get();
  ownedBitmap_ = std::move(b);
}

void TIMLayer::LendBitmap(TIMBitmap* b) {
  Bitmap = b;
  if (ownedBitmap_.get() != b) ownedBitmap_.reset();
}

void TIMLayer::SetDefaults() {
  Width = Height = 0;
  SetAngle(0);
  MaskAlpha.reset();
  Visible = ShowFrame = Selectable = 1;
  Opacity = 255;
  OffsetX = OffsetY = 0;
  ClientRect = TRect{};
  ClipToImage = Pinned = Magnify = 0;
  Magnification = 2.0;
  MagnifyShape = 0;
  MagnifySource = 1;
  BlendOperation = 0;
  MaskLayer = 0;
  DrawnRect = {};
  FramePoints = {};
  GreyOthers = 0;
  PivotX = PivotY = 0.5;
}

int32_t TIMLayer::GetWidth() const { return Width != 0 ? Width : Bitmap ? Bitmap->Width() : 0; }
int32_t TIMLayer::GetHeight() const { return Height != 0 ? Height : Bitmap ? Bitmap->Height() : 0; }

void TIMLayer::SetAngle(double value) {
  Angle = (std::isfinite(value) && value == std::trunc(value) && std::fmod(value, 360.0) == 0) ? 0 : value;
}

void TIMLayer::CopyFrom(TIMLayer& source) {
  Width = source.Width, Height = source.Height;
  if (Bitmap != nullptr && source.Bitmap != nullptr && Bitmap != source.Bitmap) Bitmap->AssignFrom(*source.Bitmap);
  Visible = source.Visible, ShowFrame = source.ShowFrame, Selectable = source.Selectable;
  Opacity = source.Opacity, OffsetX = source.OffsetX, OffsetY = source.OffsetY;
  ClientRect = source.ClientRect;
  ClipToImage = source.ClipToImage, Pinned = source.Pinned;
  Magnify = source.Magnify, Magnification = source.Magnification;
  MagnifyShape = source.MagnifyShape, MagnifySource = source.MagnifySource;
  BlendOperation = source.BlendOperation;
  ScaleFilter = source.ScaleFilter, UseScaleFilter = source.UseScaleFilter;
  Name = source.Name;
  MaskLayer = source.MaskLayer, GreyOthers = source.GreyOthers;
}

namespace {
// The offset in screen pixels: Near(offset x zoom / 100).
int32_t ZoomedOffset(int32_t offset, double zoom) {
  return RoundClamp32(static_cast<long double>(offset) * zoom / 100.0L);
}
int32_t ToLayer(int32_t image, int32_t shown, int32_t bitmapSide) {
  if (shown == 0) return 0;
  return RoundClamp32(static_cast<long double>(image) / shown * bitmapSide);
}
int32_t FromLayer(int32_t x, int32_t shown, int32_t bitmapSide) {
  if (bitmapSide == 0) return 0;
  return RoundClamp32(static_cast<long double>(x) / bitmapSide * shown);
}
}  // namespace

int32_t TIMLayer::ScreenToLayerX(int32_t X) {
  if (Owner == nullptr || Bitmap == nullptr) return 0;
  return ToLayer(Owner->ScreenToImageX(X - ZoomedOffset(OffsetX, Owner->ZoomX)), GetWidth(), Bitmap->Width());
}
int32_t TIMLayer::ScreenToLayerY(int32_t Y) {
  if (Owner == nullptr || Bitmap == nullptr) return 0;
  return ToLayer(Owner->ScreenToImageY(Y - ZoomedOffset(OffsetY, Owner->ZoomY)), GetHeight(), Bitmap->Height());
}
int32_t TIMLayer::LayerToScreenX(int32_t X) {
  if (Owner == nullptr || Bitmap == nullptr) return 0;
  return Owner->ImageToScreenX(FromLayer(X, GetWidth(), Bitmap->Width())) + ZoomedOffset(OffsetX, Owner->ZoomX);
}
int32_t TIMLayer::LayerToScreenY(int32_t Y) {
  if (Owner == nullptr || Bitmap == nullptr) return 0;
  return Owner->ImageToScreenY(FromLayer(Y, GetHeight(), Bitmap->Height())) + ZoomedOffset(OffsetY, Owner->ZoomY);
}

void TIMLayer::SaveToStream(TStream& stream, bool withBitmap) {
  std::vector<uint8_t> b;
  PutLe<int32_t>(b, 0);  // the length, patched below
  Put(b, &Guid, sizeof(Guid));
  PutLe(b, Width), PutLe(b, Height);
  PutLe(b, Visible), PutLe(b, ShowFrame), PutLe(b, Selectable);
  PutLe(b, Opacity), PutLe(b, OffsetX), PutLe(b, OffsetY);
  PutLe(b, ClientRect.Left), PutLe(b, ClientRect.Top), PutLe(b, ClientRect.Right), PutLe(b, ClientRect.Bottom);
  PutLe(b, ClipToImage), PutLe(b, Pinned);
  const uint8_t reserved[7] = {};
  PutLe(b, Magnify), Put(b, reserved, 7), PutLe(b, Magnification), PutLe(b, MagnifyShape), PutLe(b, MagnifySource);
  Put(b, reserved, 6);
  PutLe(b, BlendOperation);
  Put(b, reserved, 4);
  PutLe(b, uint8_t(ScaleFilter)), PutLe(b, UseScaleFilter);
  PutLe<int32_t>(b, int32_t(Name.size()));
  Put(b, Name.data(), Name.size());
  PutLe(b, MaskLayer), PutLe(b, GreyOthers);
  PutLe(b, Angle), PutLe(b, PivotX), PutLe(b, PivotY);
  const bool present = withBitmap && Bitmap != nullptr;
  PutLe<uint8_t>(b, present ? 1 : 0);
  if (present) {
    const int64_t rawSize = Bitmap->RawImageSize();
    const size_t at = b.size();
    b.resize(at + size_t(rawSize));
    Bitmap->SaveRawImage(b.data() + at, nullptr);
  }
  const int32_t length = int32_t(std::min<size_t>(b.size(), INT32_MAX));
  std::memcpy(b.data(), &length, 4);
  stream.WriteBuffer(b.data(), int64_t(b.size()));
}

bool TIMLayer::LoadFromStream(TStream& stream) {
  int32_t length = 0;
  const int64_t start = stream.GetPosition();
  if (stream.Read(&length, 4) != 4 || length < 4 || length - 4 > stream.GetSize() - stream.GetPosition()) return false;
  std::vector<uint8_t> rec(size_t(length - 4));
  if (!rec.empty() && stream.Read(rec.data(), int64_t(rec.size())) != int64_t(rec.size())) return false;
  stream.SetPosition(start + length);
  // Everything goes to a staging layer first, so a damaged record changes
  // nothing here.
  TIMLayer t(nullptr, true, nullptr);
  TRecordReader r{rec};
  r.Take(&t.Guid, sizeof(t.Guid));
  t.Width = r.Get<int32_t>(), t.Height = r.Get<int32_t>();
  t.Visible = r.Get<uint8_t>(), t.ShowFrame = r.Get<uint8_t>(), t.Selectable = r.Get<uint8_t>();
  t.Opacity = std::clamp(r.Get<int32_t>(), 0, 255), t.OffsetX = r.Get<int32_t>(), t.OffsetY = r.Get<int32_t>();
  t.ClientRect.Left = r.Get<int32_t>(), t.ClientRect.Top = r.Get<int32_t>();
  t.ClientRect.Right = r.Get<int32_t>(), t.ClientRect.Bottom = r.Get<int32_t>();
  t.ClipToImage = r.Get<uint8_t>(), t.Pinned = r.Get<uint8_t>();
  uint8_t skip[7];
  t.Magnify = r.Get<uint8_t>();
  r.Take(skip, 7);
  t.Magnification = r.Get<double>(), t.MagnifyShape = r.Get<uint8_t>(), t.MagnifySource = r.Get<uint8_t>();
  r.Take(skip, 6);
  t.BlendOperation = r.Get<uint8_t>();
  r.Take(skip, 4);
  t.ScaleFilter = TResampleFilter(r.Get<uint8_t>()), t.UseScaleFilter = r.Get<uint8_t>();
  const int32_t nameLength = r.Get<int32_t>();
  if (!r.Ok || nameLength < 0 || size_t(nameLength) > rec.size() - r.Pos) return false;
  t.Name.assign(reinterpret_cast<const char*>(rec.data() + r.Pos), size_t(nameLength));
  r.Pos += size_t(nameLength);
  t.MaskLayer = r.Get<uint8_t>(), t.GreyOthers = r.Get<uint8_t>();
  t.Angle = r.Get<double>(), t.PivotX = r.Get<double>(), t.PivotY = r.Get<double>();
  const uint8_t present = r.Get<uint8_t>();
  if (!r.Ok) return false;
  std::unique_ptr<TIMBitmap> image;
  if (present != 0) {
    image = std::make_unique<TIMBitmap>();
    if (!image->LoadRawImage(rec.data() + r.Pos, rec.size() - r.Pos, nullptr)) return false;
  }
  CopyFrom(t);  // the bitmap is not involved: the staging layer has none
  Guid = t.Guid;
  Angle = t.Angle, PivotX = t.PivotX, PivotY = t.PivotY;
  if (image) {
    if (Bitmap == nullptr) {
      TakeBitmap(std::move(image));
    } else {
      Bitmap->AssignFrom(*image);
    }
  }
  return true;
}
