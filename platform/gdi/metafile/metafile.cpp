#include "platform/gdi/metafile/metafile.h"

#include "platform/gdi/canvas/readfailure.h"
#include "platform/gdi/metafile/metaplay.h"
#include "platform/sysutils.h"

namespace {

[[noreturn]] void NotValid() {
  throw EGraphicReadError("Metafile is not valid", TGraphicReadFailure{"WMF/EMF", kReadTagInvalid, {}, {}});
}

}  // namespace

void TMetafile::LoadFromStream(TStream& stream) {
  const int64_t size = stream.GetSize() - stream.GetPosition();
  if (size <= 0 || size > (int64_t{1} << 30)) NotValid();
  std::vector<uint8_t> data(static_cast<size_t>(size));
  stream.ReadBuffer(data.data(), size);
  int32_t w = 0, h = 0;
  bool enhanced = false;
  if (EmfPictureSize(data.data(), data.size(), w, h))
    enhanced = true;
  else if (!WmfPictureSize(data.data(), data.size(), w, h))
    NotValid();
  data_ = std::move(data);
  enhanced_ = enhanced;
  width_ = w;
  height_ = h;
  Modified = true;
}

void TMetafile::SaveToStream(TStream& stream) const {
  if (!data_.empty()) stream.WriteBuffer(data_.data(), static_cast<int64_t>(data_.size()));
}

void TMetafile::Draw(TCanvas& canvas, const TRect& rect) const {
  if (data_.empty()) return;
  if (enhanced_)
    PlayEmf(data_.data(), data_.size(), canvas.Bitmap(), rect, canvas.ClipRegion());
  else
    PlayWmf(data_.data(), data_.size(), canvas.Bitmap(), rect, canvas.ClipRegion());
}
