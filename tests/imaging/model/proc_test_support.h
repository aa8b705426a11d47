// Helpers shared by the processing tests: small bitmaps with known pixels
// and a display control that records what the processing component asks of it.
#pragma once

#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "imaging/model/proc/imagingproc.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/bitmap/imbitmap_plain.h"
#include "imaging/model/mask/immask.h"
#include "imaging/view/display/imview.h"

namespace proctest {

// A bitmap in memory (or in a temporary file) whose bytes follow a pattern.
inline std::unique_ptr<TIMBitmap> Make(int32_t w, int32_t h, TIMPixelFormatKind f, bool inMemory = true,
                                       uint32_t seed = 1) {
  auto b = std::make_unique<TIMBitmap>();
  b->FileStorageThreshold = inMemory ? std::numeric_limits<int64_t>::max() : 0;
  b->AllocateImage(w, h, f);
  const int32_t bytes = (w * b->GetBitsPerPixel() + 7) / 8;
  uint32_t v = seed;
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* row = b->RowPointer(y);
    for (int32_t i = 0; i < bytes; ++i) {
      v = v * 1103515245u + 12345u;
      row[i] = static_cast<uint8_t>(v >> 16);
    }
  }
  b->ReleaseMappedRows();
  return b;
}

inline std::vector<uint8_t> Pixels(TIMBitmap& b) { return BitmapToPlain(b).Pixels; }

// A 24-bit class-library bitmap with pattern pixels.
inline std::unique_ptr<TBitmap> MakeVcl(int32_t w, int32_t h, uint32_t seed = 7) {
  auto v = std::make_unique<TBitmap>();
  v->SetPixelFormat(pf24bit);
  v->SetSize(w, h);
  uint32_t s = seed;
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* row = v->ScanLine(y);
    for (int32_t i = 0; i < 3 * w; ++i) {
      s = s * 1103515245u + 12345u;
      row[i] = static_cast<uint8_t>(s >> 16);
    }
  }
  return v;
}

inline std::vector<uint8_t> VclPixels(const TBitmap& v) {
  std::vector<uint8_t> out;
  for (int32_t y = 0; y < v.Height(); ++y) {
    const uint8_t* row = v.ScanLine(y);
    out.insert(out.end(), row, row + 3 * static_cast<size_t>(v.Width()));
  }
  return out;
}

// Counts a component's finishing events and keeps its progress values.
struct Events {
  int finished = 0;
  std::vector<int32_t> progress;
  void Attach(TImagingProc& p) {
    p.OnFinishWork = [this](TObject*) { ++finished; };
    p.OnProgress = [this](TObject*, int32_t per) { progress.push_back(per); };
  }
};

// Rows of '#' and '.' for the set and unset pixels of a mask.
inline std::string MaskPicture(const TIMMask& m) {
  std::string s;
  for (int y = 0; y < m.Height; ++y) {
    for (int x = 0; x < m.Width; ++x) s += m.GetPixel(x, y) ? '#' : '.';
    s += '\n';
  }
  return s;
}

// A display control that keeps a TIMBitmap or a TBitmap and counts calls.
// Its callbacks are the view's own list; `callbacks` shows it the way the
// tests ask: how many, none, or dropped without being called.
class FakeView : public TIMView {
 public:
  class CallbackList {
   public:
    explicit CallbackList(TIMView& view) : view_(view) {}
    size_t size() const { return static_cast<size_t>(view_.BitmapChangeCallbackCount()); }
    bool empty() const { return size() == 0; }
    // Forgets every registrant without calling it.
    void clear() {
      for (int32_t handle : view_.BitmapChangeCallbackHandles()) view_.RemoveBitmapChangeCallback(handle);
    }

   private:
    TIMView& view_;
  };

  TBitmap* GetVclBitmap() override { return vcl; }
  TIMBitmap* GetIMBitmap() override { return im; }
  TColor GetBackground() override { return background; }
  void SetBackground(TColor Value) override { background = Value; }
  TIMBitmap* GetAlphaChannel() override { return nullptr; }
  bool HasAlphaChannel() override { return false; }
  void RemoveAlphaChannel(bool Merge) override {}
  void LockUpdate() override { ++locks; }
  int32_t UnlockUpdate() override { return locks > 0 ? --locks : 0; }
  int32_t UnlockUpdateNoRefresh() override { return UnlockUpdate(); }
  void Update() override { ++updates; }
  void ImageChanged() override { ++changes; }
  bool IsImagingView() const override { return imagingView; }
  TIMMask* GetSelectionMask() override { return mask; }
  bool GetSelectionActive() const override { return selectionActive; }

  void NotifyChange() { NotifyBitmapChange(); }

  CallbackList callbacks{*this};
  TBitmap* vcl = nullptr;
  TIMBitmap* im = nullptr;
  TColor background = 0;
  int updates = 0, changes = 0, locks = 0;
  bool imagingView = false;
  TIMMask* mask = nullptr;
  bool selectionActive = false;
};

}  // namespace proctest
