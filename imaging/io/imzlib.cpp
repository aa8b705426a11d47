#include "imaging/io/imzlib.h"

#include <zlib.h>

#include <algorithm>

namespace {
constexpr const char* kInvalidOperation = "Invalid ZStream operation!";
// zlib counts in 32-bit units: larger requests go in slices.
constexpr int64_t kMaxSlice = int64_t{1} << 30;
}  // namespace

TCustomZStream::TCustomZStream(TStream& Stream)
    : base_(Stream), position_(Stream.GetPosition()), buffer_(std::make_unique<uint8_t[]>(kBufferSize)) {}

void TCustomZStream::FireProgress() {
  if (OnProgress) OnProgress(this);
}

void TCustomZStream::RestorePosition() {
  if (base_.GetPosition() != position_) base_.Seek(position_, TSeekOrigin::soBeginning);
}

// ---- Compression --------------------------------------------------------------------------------

struct TZCompressionStream::Deflater {
  z_stream z{};
};

TZCompressionStream::TZCompressionStream(TStream& Dest, int32_t Level)
    : TCustomZStream(Dest), deflater_(std::make_unique<Deflater>()) {
  static constexpr int kLevels[4] = {0, 1, -1, 9};
  if (Level < 0 || Level > 3) throw EZCompressionError("stream error");
  z_stream& z = deflater_->z;
  z.next_out = buffer_.get();
  z.avail_out = kBufferSize;
  CheckCompressResult(deflateInit2(&z, kLevels[Level], Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY));
}

TZCompressionStream::~TZCompressionStream() {
  try {
    Finish();
  } catch (...) {
  }
  deflateEnd(&deflater_->z);
}

void TZCompressionStream::Finish() {
  if (finished_) return;
  finished_ = true;
  z_stream& z = deflater_->z;
  z.next_in = nullptr;
  z.avail_in = 0;
  RestorePosition();
  for (;;) {
    const int r = CheckCompressResult(deflate(&z, Z_FINISH));
    if (r == Z_STREAM_END) break;
    base_.WriteBuffer(buffer_.get(), kBufferSize - z.avail_out);
    z.next_out = buffer_.get();
    z.avail_out = kBufferSize;
  }
  if (z.avail_out < static_cast<uInt>(kBufferSize)) base_.WriteBuffer(buffer_.get(), kBufferSize - z.avail_out);
  z.next_out = buffer_.get();
  z.avail_out = kBufferSize;
}

int64_t TZCompressionStream::Write(const void* Buffer, int64_t Count) {
  if (finished_) throw EZCompressionError(kInvalidOperation);
  if (Count <= 0) return 0;
  RestorePosition();
  z_stream& z = deflater_->z;
  const auto* in = static_cast<const uint8_t*>(Buffer);
  int64_t left = Count;
  while (left > 0) {
    const int64_t slice = std::min(left, kMaxSlice);
    z.next_in = const_cast<Bytef*>(in);
    z.avail_in = static_cast<uInt>(slice);
    while (z.avail_in > 0) {
      CheckCompressResult(deflate(&z, Z_NO_FLUSH));
      if (z.avail_out == 0) {
        base_.WriteBuffer(buffer_.get(), kBufferSize);
        z.next_out = buffer_.get();
        z.avail_out = kBufferSize;
        position_ = base_.GetPosition();
        FireProgress();
      }
    }
    in += slice;
    left -= slice;
  }
  return Count;
}

int64_t TZCompressionStream::Read(void*, int64_t) { throw EZCompressionError(kInvalidOperation); }

int64_t TZCompressionStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  if (Offset == 0 && Origin == TSeekOrigin::soCurrent) return static_cast<int64_t>(deflater_->z.total_in);
  throw EZCompressionError(kInvalidOperation);
}

// ---- Decompression ------------------------------------------------------------------------------

TZDecompressionStream::TZDecompressionStream(TStream& Source) : TCustomZStream(Source) {
  // Creation fails as zlib's inflateInit would.
  if (inflater_.Status() == TInflateStatus::DataError) CheckDecompressResult(inflater_.ZLibCode());
}

TZDecompressionStream::~TZDecompressionStream() = default;

int64_t TZDecompressionStream::Read(void* Buffer, int64_t Count) {
  if (Count <= 0) return 0;
  RestorePosition();
  auto* out = static_cast<uint8_t*>(Buffer);
  int64_t done = 0;
  while (done < Count) {
    int64_t got = 0;
    const TInflateStatus s = inflater_.Inflate(out + done, Count - done, got);
    done += got;
    if (s == TInflateStatus::StreamEnd) break;
    // Data that ask for a preset dictionary cannot be inflated here.
    if (s == TInflateStatus::NeedDictionary) throw EZDecompressionError(ZLibErrorText(Z_NEED_DICT));
    if (s != TInflateStatus::Running) throw EZDecompressionError(ZLibErrorText(inflater_.ZLibCode()));
    if (done == Count) break;
    // The input is used up: the next block from the base stream, or the
    // bytes inflated so far when it has no more.
    const int64_t read = base_.Read(buffer_.get(), kBufferSize);
    if (read <= 0) break;
    inflater_.Input(buffer_.get(), read);
    position_ = base_.GetPosition();
    FireProgress();
  }
  // The bytes after the zlib data go back to the base stream.
  const int64_t unused = inflater_.InputLeft();
  if (inflater_.Status() == TInflateStatus::StreamEnd && unused > 0) {
    base_.Seek(-unused, TSeekOrigin::soCurrent);
    position_ = base_.GetPosition();
    inflater_.Input(nullptr, 0);
  }
  return done;
}

int64_t TZDecompressionStream::Write(const void*, int64_t) { throw EZDecompressionError(kInvalidOperation); }

int64_t TZDecompressionStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  const int64_t total = inflater_.TotalOut();
  auto skip = [this](int64_t distance) {
    uint8_t scratch[8192];
    while (distance > 0) {
      const int64_t n = std::min<int64_t>(distance, sizeof(scratch));
      if (Read(scratch, n) != n) throw EZDecompressionError(kInvalidOperation);
      distance -= n;
    }
  };
  if (Offset == 0 && Origin == TSeekOrigin::soBeginning) {
    inflater_.Reset();
    base_.Seek(0, TSeekOrigin::soBeginning);
    position_ = 0;
  } else if (Offset >= 0 && Origin == TSeekOrigin::soCurrent) {
    skip(Offset);
  } else if (Origin == TSeekOrigin::soBeginning && Offset > total) {
    skip(Offset - total);
  } else if (Offset == 0 && Origin == TSeekOrigin::soEnd) {
    uint8_t scratch[8192];
    while (Read(scratch, sizeof(scratch)) > 0) {
    }
  } else {
    throw EZDecompressionError(kInvalidOperation);
  }
  return inflater_.TotalOut();
}
