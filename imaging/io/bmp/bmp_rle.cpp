// Run-length coding of 4- and 8-bit bitmap files.
#include <cstring>

#include "imaging/io/bmp/bmpfilt.h"
#include "imaging/io/common/codec_support.h"
#include "platform/sysutils.h"

namespace {

// Writes decoded pixels into the rows of the target; the row address is
// fetched again only when the row changes (file-backed images map one row
// at a time).
class TRleWriter {
 public:
  explicit TRleWriter(const TBmpRleTarget& target)
      : bitmap_(*target.Bitmap),
        palette_(target.Palette),
        topDown_(target.TopDown),
        width_(target.Bitmap->GetWidth()),
        height_(target.Bitmap->GetHeight()) {}

  int64_t X = 0;
  int64_t Y = 0;  // stored row, counted from the bottom of a bottom-up file

  int32_t Height() const { return height_; }
  bool RowInside() const { return Y >= 0 && Y < height_; }

  void Put(uint8_t index) {
    // Pixels past the row are dropped: writers encode the padding of odd
    // widths as pixels, which must not overwrite the row's last one.
    const int64_t column = X++;
    if (column >= width_ || !RowInside()) return;
    const int32_t bitmapRow = static_cast<int32_t>(topDown_ ? height_ - 1 - Y : Y);
    if (bitmapRow != currentRow_) {
      row_ = bitmap_.RowPointer(bitmapRow);
      currentRow_ = bitmapRow;
    }
    if (row_ == nullptr) return;
    if (palette_ != nullptr)
      std::memcpy(row_ + 3 * column, &palette_[index], 3);
    else
      row_[column] = index;
  }

 private:
  TIMBitmap& bitmap_;
  const TIMRGB* palette_;
  bool topDown_;
  int32_t width_;
  int32_t height_;
  int32_t currentRow_ = -1;
  uint8_t* row_ = nullptr;
};

template <bool Four>
void DecodeRle(const uint8_t* data, int64_t size, const TBmpRleTarget& target, ProgressRecord& progress) {
  if (target.Bitmap == nullptr || data == nullptr || size <= 0) return;
  TRleWriter out(target);
  const int32_t height = out.Height();
  out.Y = height - 1;
  auto nibbleOrByte = [](uint8_t v, int64_t i) -> uint8_t {
    if (!Four) return v;
    return (i & 1) == 0 ? static_cast<uint8_t>(v >> 4) : static_cast<uint8_t>(v & 0x0F);
  };
  int64_t p = 0;
  while (p + 2 <= size) {
    const uint8_t n = data[p];
    const uint8_t v = data[p + 1];
    p += 2;
    if (n > 0) {
      for (int64_t i = 0; i < n; ++i) out.Put(nibbleOrByte(v, i));
      continue;
    }
    if (v == 0) {  // end of line
      --out.Y;
      if (out.Y < 0) return;
      out.X = 0;
      if (progress.OnProgress)
        progress.OnProgress(progress.Sender, TruncClamp32(static_cast<long double>(height - out.Y) * progress.Step));
      if (IsAborting(progress)) return;
    } else if (v == 1) {  // end of bitmap
      return;
    } else if (v == 2) {  // move right and up
      if (p + 2 > size) return;
      out.X += data[p];
      out.Y -= data[p + 1];
      p += 2;
      if (!out.RowInside()) return;
    } else {  // literal pixels, padded to a 16-bit boundary
      const int64_t bytes = Four ? (v + 1) / 2 : v;
      for (int64_t i = 0; i < v; ++i) {
        const int64_t at = p + (Four ? i / 2 : i);
        if (at >= size) return;
        out.Put(nibbleOrByte(data[at], i));
      }
      p += bytes + (bytes & 1);
    }
  }
}

// Literal pixels s .. e-1 in chunks of at most 255.
template <bool Four>
uint8_t* FlushLiterals(const uint8_t* idx, int32_t s, int32_t e, uint8_t* d) {
  while (s < e) {
    const int32_t n = e - s < 255 ? e - s : 255;
    const uint8_t* q = idx + s;
    if (n == 1) {
      *d++ = 1;
      *d++ = Four ? static_cast<uint8_t>(q[0] << 4) : q[0];
    } else if (n == 2) {
      if (Four) {
        *d++ = 2;
        *d++ = static_cast<uint8_t>((q[0] << 4) | (q[1] & 0x0F));
      } else {
        *d++ = 1;
        *d++ = q[0];
        *d++ = 1;
        *d++ = q[1];
      }
    } else {
      *d++ = 0;
      *d++ = static_cast<uint8_t>(n);
      int32_t bytes = 0;
      if (Four) {
        for (int32_t i = 0; i < n; i += 2) {
          const uint8_t lo = i + 1 < n ? static_cast<uint8_t>(q[i + 1] & 0x0F) : 0;
          *d++ = static_cast<uint8_t>((q[i] << 4) | lo);
          ++bytes;
        }
      } else {
        std::memcpy(d, q, static_cast<size_t>(n));
        d += n;
        bytes = n;
      }
      if (bytes & 1) *d++ = 0;
    }
    s += n;
  }
  return d;
}

template <bool Four>
int32_t EncodeRow(const uint8_t* idx, int32_t width, uint8_t* dest) {
  uint8_t* d = dest;
  int32_t p = 0;
  int32_t s = 0;
  while (p < width) {
    if (p - s > 255) {
      d = FlushLiterals<Four>(idx, s, p, d);
      s = p;
    }
    if (p + 1 < width && idx[p] == idx[p + 1]) {
      d = FlushLiterals<Four>(idx, s, p, d);
      int32_t run = 1;
      while (p + run < width && run < 255 && idx[p + run] == idx[p]) ++run;
      *d++ = static_cast<uint8_t>(run);
      *d++ = Four ? static_cast<uint8_t>((idx[p] << 4) | (idx[p] & 0x0F)) : idx[p];
      p += run;
      s = p;
    } else {
      ++p;
    }
  }
  d = FlushLiterals<Four>(idx, s, width, d);
  *d++ = 0;
  *d++ = 0;
  return static_cast<int32_t>(d - dest);
}

}  // namespace

void DecodeBmpRle8(const uint8_t* data, int64_t size, const TBmpRleTarget& target, ProgressRecord& Progress) {
  DecodeRle<false>(data, size, target, Progress);
}

void DecodeBmpRle4(const uint8_t* data, int64_t size, const TBmpRleTarget& target, ProgressRecord& Progress) {
  DecodeRle<true>(data, size, target, Progress);
}

int32_t EncodeBmpRle8Row(const uint8_t* indices, int32_t width, uint8_t* dest) {
  return EncodeRow<false>(indices, width, dest);
}

int32_t EncodeBmpRle4Row(const uint8_t* indices, int32_t width, uint8_t* dest) {
  return EncodeRow<true>(indices, width, dest);
}
