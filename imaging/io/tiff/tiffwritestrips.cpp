#include "imaging/io/tiff/tiffwritestrips.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "imaging/io/common/imencode.h"
#include "imaging/io/common/ioprogress.h"
#include "imaging/io/imzlib.h"
#include "imaging/io/tiff/faxcodec.h"
#include "imaging/io/tiff/tiffjpeg.h"
#include "imaging/io/tiff/tiffstrips.h"
#include "imaging/io/tiff/tifftags.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/quant/neurquant.h"

int64_t PackBitsEncodeRow(const uint8_t* Row, int64_t Length, uint8_t* Out) {
  uint8_t* o = Out;
  // Literals [from, to) in pieces of at most 128 bytes.
  auto literals = [&o, Row](int64_t from, int64_t to) {
    while (from < to) {
      const int64_t n = std::min<int64_t>(to - from, 128);
      *o++ = static_cast<uint8_t>(n - 1);
      std::memcpy(o, Row + from, static_cast<size_t>(n));
      o += n;
      from += n;
    }
  };
  int64_t i = 0;
  int64_t pending = 0;  // first byte of the literals not yet written
  while (i + 3 < Length) {
    const uint8_t b = Row[i];
    if (Row[i + 1] != b) {
      ++i;
      continue;
    }
    if (Row[i + 2] != b) {
      i += 2;
      continue;
    }
    if (Row[i + 3] != b) {
      i += 3;  // no run of four starts at i, i + 1 or i + 2
      continue;
    }
    // Four equal bytes at i start a run of up to 128.
    int64_t run = 4;
    const int64_t most = std::min<int64_t>(Length - i, 128);
    while (run < most && Row[i + run] == b) ++run;
    literals(pending, i);
    *o++ = static_cast<uint8_t>(1 - run);
    *o++ = b;
    i += run;
    pending = i;
  }
  literals(pending, Length);
  return o - Out;
}

namespace detail {
namespace {

// Where the coders put a strip's bytes before they go to the file in large
// writes (coders write rows, and the LZW coder blocks of 254 bytes: one
// system call each on a file stream). Grows without zero-filling.
class TStripSink final : public TStream {
 public:
  int64_t Read(void*, int64_t) override { return 0; }
  int64_t Write(const void* buffer, int64_t count) override {
    if (count <= 0) return 0;
    if (size_ + count > capacity_) {
      const int64_t grown = std::max(size_ + count, std::max<int64_t>(2 * capacity_, 65536));
      std::unique_ptr<uint8_t[]> bigger(new uint8_t[static_cast<size_t>(grown)]);
      if (size_ > 0) std::memcpy(bigger.get(), data_.get(), static_cast<size_t>(size_));
      data_ = std::move(bigger);
      capacity_ = grown;
    }
    std::memcpy(data_.get() + size_, buffer, static_cast<size_t>(count));
    size_ += count;
    return count;
  }
  // Only appends: the position is always the end.
  int64_t Seek(int64_t, TSeekOrigin) override { return size_; }
  int64_t GetSize() override { return size_; }
  // Moves what was written to `stream` and starts empty.
  void Drain(TStream& stream, uint8_t& aborting) {
    int64_t at = 0;
    while (at < size_) {
      const int32_t n = static_cast<int32_t>(std::min<int64_t>(size_ - at, INT32_MAX));
      WriteWithErrorFlag(stream, aborting, data_.get() + at, n);
      at += n;
    }
    size_ = 0;
  }

 private:
  std::unique_ptr<uint8_t[]> data_;
  int64_t capacity_ = 0;
  int64_t size_ = 0;
};


int32_t SamplesOut(TIMBitmap& b, const TiffWriterState& st) {
  switch (b.CurrentPixelFormat()) {
    case im1g:
    case im8p:
    case im8g:
    case im16gray: return 1;
    case imCMYK: return 4;
    case imRGB48: return 3;
    case im24RGB:
      if (st.OutPhotometric == kPhotometricBlackIsZero || st.OutPhotometric == kPhotometricPalette) return 1;
      if (st.OutPhotometric == kPhotometricSeparated) return 4;
      return st.Alpha ? 4 : 3;
    default: return 0;
  }
}

int32_t BitsOut(TIMBitmap& b, const TiffWriterState& st) {
  switch (b.CurrentPixelFormat()) {
    case im1g: return 1;
    case im16gray:
    case imRGB48: return 16;
    case im24RGB:
      return (st.OutPhotometric == kPhotometricBlackIsZero || st.OutPhotometric == kPhotometricPalette)
                 ? st.BitsPerSample
                 : 8;
    default: return 8;
  }
}

void PackIndexes(const std::vector<int32_t>& idx, int32_t bits, uint8_t* out, int64_t rowBytes) {
  std::memset(out, 0, static_cast<size_t>(rowBytes));
  for (size_t i = 0; i < idx.size(); ++i) {
    const int64_t bit = static_cast<int64_t>(i) * bits;
    for (int32_t k = 0; k < bits; ++k) {
      if ((idx[i] >> (bits - 1 - k)) & 1) {
        const int64_t b = bit + k;
        out[b >> 3] = static_cast<uint8_t>(out[b >> 3] | (0x80 >> (b & 7)));
      }
    }
  }
}

// The file's bytes of one row.
void PrepareRow(TIMBitmap& bm, int32_t y, const TiffWriterState& st, uint8_t* out, int64_t rowBytes,
                std::vector<int32_t>& idx) {
  const int32_t w = bm.Width();
  const uint8_t* src = bm.RowPointer(y);
  switch (bm.CurrentPixelFormat()) {
    case im1g:
    case im8p:
    case im8g:
    case imCMYK:
    case imRGB48:
    case im16gray:
      std::memcpy(out, src, static_cast<size_t>(rowBytes));
      if (bm.CurrentPixelFormat() == imCMYK)
        for (int64_t i = 0; i < rowBytes; ++i) out[i] = static_cast<uint8_t>(255 - out[i]);
      return;
    case im24RGB:
      break;
    default:
      std::memset(out, 0, static_cast<size_t>(rowBytes));
      return;
  }
  if (st.OutPhotometric == kPhotometricBlackIsZero || st.OutPhotometric == kPhotometricPalette) {
    idx.resize(static_cast<size_t>(w));
    for (int32_t x = 0; x < w; ++x) {
      TIMRGB c;
      std::memcpy(&c, src + 3 * x, 3);
      idx[static_cast<size_t>(x)] = st.Quantizer != nullptr ? std::max(0, st.Quantizer->ColorIndex(c)) : 0;
    }
    if (st.BitsPerSample == 8) {
      for (int32_t x = 0; x < w; ++x) out[x] = static_cast<uint8_t>(idx[static_cast<size_t>(x)]);
    } else if (st.BitsPerSample == 16) {
      for (int32_t x = 0; x < w; ++x) {
        const uint16_t v = static_cast<uint16_t>(idx[static_cast<size_t>(x)] * 257);
        out[2 * x] = static_cast<uint8_t>(v);
        out[2 * x + 1] = static_cast<uint8_t>(v >> 8);
      }
    } else {
      PackIndexes(idx, st.BitsPerSample, out, rowBytes);
    }
    return;
  }
  if (st.OutPhotometric == kPhotometricSeparated) {
    ConvertRowsProc.load()(src, crfBGR, out, crfCMYKStored, w, &st.IccProfiles);
    for (int64_t i = 0; i < int64_t{w} * 4; ++i) out[i] = static_cast<uint8_t>(255 - out[i]);
    return;
  }
  if (st.OutPhotometric == kPhotometricCieLab) {
    ConvertRowsProc.load()(src, crfBGR, out, crfCIELab, w, &st.IccProfiles);
    // The row layout holds L* x 2.5; TIFF runs L* 0..100 over 0..255.
    for (int32_t x = 0; x < w; ++x) out[3 * x] = static_cast<uint8_t>(std::min(255, (out[3 * x] * 255 + 125) / 250));
    return;
  }
  const int32_t spp = st.Alpha ? 4 : 3;
  const uint8_t* alpha = st.Alpha && bm.HasAlphaBitmap() ? bm.GetAlphaBitmap()->RowPointer(y) : nullptr;
  for (int32_t x = 0; x < w; ++x) {
    uint8_t* o = out + static_cast<ptrdiff_t>(spp) * x;
    o[0] = src[3 * x + 2];
    o[1] = src[3 * x + 1];
    o[2] = src[3 * x];
    if (spp == 4) o[3] = alpha != nullptr ? alpha[x] : 255;
  }
  if (st.Predictor == kPredictorHorizontal)
    for (int64_t i = int64_t{w} * spp - 1; i >= spp; --i) out[i] = static_cast<uint8_t>(out[i] - out[i - spp]);
}

// The coders' state over one strip.
struct TStripCoders {
  TFaxEncoderState Fax;
  TiffLzwEncoder* Lzw = nullptr;
  TTiffLzwCompressor LzwProc = nullptr;
  std::unique_ptr<TZCompressionStream> Zip;
  std::vector<uint8_t> Packed;
};

// One prepared row through the strip's coder into `out`.
void EncodeRow(uint8_t* data, int64_t rowBytes, int32_t width, const TiffWriterState& State, TStream& out,
               TStripCoders& c, uint8_t& aborting) {
  const int32_t len = static_cast<int32_t>(rowBytes);
  switch (State.Compression) {
    case kCompressionCcittRle: EncodeRowMH(data, width, out, State.FillOrder, aborting); break;
    case kCompressionCcittFax3:
      if (State.TwoD)
        EncodeRowG3_2D(data, width, out, State.FillOrder, aborting, c.Fax);
      else
        EncodeRowG3(data, width, out, State.FillOrder, aborting, c.Fax);
      break;
    case kCompressionCcittFax4: EncodeRowG4(data, width, out, State.FillOrder, aborting, c.Fax); break;
    case kCompressionLzw: c.LzwProc(data, len, out, c.Lzw); break;
    case kCompressionPackBits: {
      if (c.Packed.size() < static_cast<size_t>(PackBitsBound(rowBytes)))
        c.Packed.resize(static_cast<size_t>(PackBitsBound(rowBytes)));
      const int64_t n = PackBitsEncodeRow(data, rowBytes, c.Packed.data());
      WriteWithErrorFlag(out, aborting, c.Packed.data(), static_cast<int32_t>(n));
      break;
    }
    case kCompressionDeflate:
      if (!c.Zip) c.Zip = std::make_unique<TZCompressionStream>(out, State.ZipLevel);
      c.Zip->Write(data, rowBytes);
      break;
    default: WriteWithErrorFlag(out, aborting, data, len); break;
  }
}

// The codes that close a strip (fax end of block, LZW end of information,
// the deflate stream's end); the coders start afresh for the next strip.
void FinishStrip(int32_t width, const TiffWriterState& State, TStream& out, TStripCoders& c, uint8_t& aborting) {
  const uint16_t comp = State.Compression;
  if (comp == kCompressionCcittFax3 && !State.TwoD) EncodeRowG3(nullptr, width, out, State.FillOrder, aborting, c.Fax);
  if (comp == kCompressionCcittFax3 && State.TwoD)
    EncodeRowG3_2D(nullptr, width, out, State.FillOrder, aborting, c.Fax);
  if (comp == kCompressionCcittFax4) EncodeRowG4(nullptr, width, out, State.FillOrder, aborting, c.Fax);
  if (comp == kCompressionLzw) c.LzwProc(nullptr, 0, out, c.Lzw);
  if (c.Zip) {
    c.Zip->Finish();
    c.Zip.reset();
  }
  c.Fax = TFaxEncoderState{};
}

}  // namespace
}  // namespace detail

using namespace detail;

TAbortPublisher::TAbortPublisher(ProgressRecord& Progress) : Flag(IsAborting(Progress) ? 1 : 0), progress_(Progress) {}

TAbortPublisher::~TAbortPublisher() {
  if (Flag != 0) SetAborting(progress_);
}

int64_t TiffWriterRowBytes(TIMBitmap& Bitmap, const TiffWriterState& State) {
  return TiffRowBytes(SamplesOut(Bitmap, State), Bitmap.Width(), BitsOut(Bitmap, State));
}

void WriteStrips(TStream& Stream, TIMBitmap& Bitmap, TiffWriterState& State, TiffTagList& Tags,
                 ProgressRecord& Progress) {
  TAbortPublisher publish(Progress);
  uint8_t& aborting = publish.Flag;
  const int32_t height = Bitmap.Height();
  const uint16_t comp = State.Compression;
  if (comp == kCompressionOldJpeg || comp == kCompressionJpeg) {
    WriteJpegStrip(Stream, Bitmap, State, Tags, Progress, aborting);
    return;
  }
  if (height <= 0 || SamplesOut(Bitmap, State) == 0) return;

  int64_t rowsPerStrip = height;
  if (comp != kCompressionDeflate) {
    const int64_t n = std::max<int64_t>(int64_t{height} * Bitmap.RowLength() / 524288, 1);
    rowsPerStrip = std::max<int64_t>(height / n, 1);
  }
  const int64_t rowBytes = TiffWriterRowBytes(Bitmap, State);
  std::vector<uint8_t> row(static_cast<size_t>(rowBytes) + 16);
  std::vector<int32_t> idx;
  std::vector<uint32_t> offsets;
  std::vector<uint32_t> counts;
  TStripCoders coders;
  coders.LzwProc = State.LzwCompressor != nullptr ? State.LzwCompressor : &TiffLzwCompress;
  Progress.Step = 100.0 / height;
  int64_t stripStart = Stream.GetPosition();
  int64_t rowsInStrip = 0;
  const uint8_t savedAccess = Bitmap.Access;
  Bitmap.Access = 1;
  // Deflate goes straight to the stream through its own buffer; the other
  // coders through the sink, drained past a mebibyte and at each strip's end.
  TStripSink sinkStream;
  TStream& out = comp == kCompressionDeflate ? Stream : static_cast<TStream&>(sinkStream);
  constexpr int64_t kDrainAt = int64_t{1} << 20;
  try {
    for (int32_t y = 0; y < height && aborting == 0; ++y) {
      Progress.Report(y);
      PrepareRow(Bitmap, y, State, row.data(), rowBytes, idx);
      EncodeRow(row.data(), rowBytes, Bitmap.Width(), State, out, coders, aborting);
      ++rowsInStrip;
      if (sinkStream.GetSize() >= kDrainAt) sinkStream.Drain(Stream, aborting);
      if (rowsInStrip == rowsPerStrip || y == height - 1) {
        FinishStrip(Bitmap.Width(), State, out, coders, aborting);
        sinkStream.Drain(Stream, aborting);
        const int64_t end = Stream.GetPosition();
        if (end > int64_t{0xFFFFFFFF}) aborting = 1;
        offsets.push_back(static_cast<uint32_t>(stripStart));
        counts.push_back(static_cast<uint32_t>(end - stripStart));
        stripStart = end;
        rowsInStrip = 0;
      }
    }
  } catch (const Exception&) {
    aborting = 1;
  }
  if (coders.Lzw != nullptr) {
    // A strip cut short by a failure: the coder frees its state on the
    // closing call, whose output no longer matters.
    try {
      coders.LzwProc(nullptr, 0, out, coders.Lzw);
    } catch (const Exception&) {
    }
  }
  Bitmap.Access = savedAccess;
  if (aborting != 0) return;
  Tags.AddLongTag(kTagRowsPerStrip, static_cast<uint32_t>(rowsPerStrip));
  Tags.AddLongsTag(kTagStripOffsets, offsets);
  Tags.AddLongsTag(kTagStripByteCounts, counts);
}
