#include "imaging/io/imzlib.h"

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

TZCompressionStream::TZCompressionStream(TStream& Dest, int32_t Level) : TCustomZStream(Dest) {
  static constexpr int kLevels[4] = {0, 1, -1, 9};
  if (Level < 0 || Level > 3) throw EZCompressionError("stream error");
  z_.next_out = buffer_.get();
  z_.avail_out = kBufferSize;
  CheckCompressResult(deflateInit2(&z_, kLevels[Level], Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY));
}

TZCompressionStream::~TZCompressionStream() {
  try {
    Finish();
  } catch (...) {
  }
  deflateEnd(&z_);
}

void TZCompressionStream::Finish() {
  if (finished_) return;
  finished_ = true;
  z_.next_in = nullptr;
  z_.avail_in = 0;
  RestorePosition();
  for (;;) {
    const int r = CheckCompressResult(deflate(&z_, Z_FINISH));
    if (r == Z_STREAM_END) break;
    base_.WriteBuffer(buffer_.get(), kBufferSize - z_.avail_out);
    z_.next_out = buffer_.get();
    z_.avail_out = kBufferSize;
  }
  if (z_.avail_out < static_cast<uInt>(kBufferSize)) base_.WriteBuffer(buffer_.get(), kBufferSize - z_.avail_out);
  z_.next_out = buffer_.get();
  z_.avail_out = kBufferSize;
}

int64_t TZCompressionStream::Write(const void* Buffer, int64_t Count) {
  if (finished_) throw EZCompressionError(kInvalidOperation);
  if (Count <= 0) return 0;
  RestorePosition();
  const auto* in = static_cast<const uint8_t*>(Buffer);
  int64_t left = Count;
  while (left > 0) {
    const int64_t slice = std::min(left, kMaxSlice);
    z_.next_in = const_cast<Bytef*>(in);
    z_.avail_in = static_cast<uInt>(slice);
    while (z_.avail_in > 0) {
      CheckCompressResult(deflate(&z_, Z_NO_FLUSH));
      if (z_.avail_out == 0) {
        base_.WriteBuffer(buffer_.get(), kBufferSize);
        z_.next_out = buffer_.get();
        z_.avail_out = kBufferSize;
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
  if (Offset == 0 && Origin == TSeekOrigin::soCurrent) return static_cast<int64_t>(z_.total_in);
  throw EZCompressionError(kInvalidOperation);
}

// ---- Decompression ------------------------------------------------------------------------------

TZDecompressionStream::TZDecompressionStream(TStream& Source) : TCustomZStream(Source) {
  z_.next_in = buffer_.get();
  z_.avail_in = 0;
  CheckDecompressResult(inflateInit(&z_));
}

TZDecompressionStream::~TZDecompressionStream() { inflateEnd(&z_); }

int64_t TZDecompressionStream::Read(void* Buffer, int64_t Count) {
  if (Count <= 0) return 0;
  RestorePosition();
  auto* out = static_cast<uint8_t*>(Buffer);
  int64_t done = 0;
  int r = Z_OK;
  while (done < Count && r != Z_STREAM_END) {
    const int64_t slice = std::min(Count - done, kMaxSlice);
    z_.next_out = out + done;
    z_.avail_out = static_cast<uInt>(slice);
    while (z_.avail_out > 0 && r != Z_STREAM_END) {
      if (z_.avail_in == 0) {
        const int64_t got = base_.Read(buffer_.get(), kBufferSize);
        if (got <= 0) return done + (slice - z_.avail_out);
        z_.next_in = buffer_.get();
        z_.avail_in = static_cast<uInt>(got);
        position_ = base_.GetPosition();
        FireProgress();
      }
      r = CheckDecompressResult(inflate(&z_, Z_NO_FLUSH));
      // Data that ask for a preset dictionary cannot be inflated here; going
      // on would ask again forever.
      if (r == Z_NEED_DICT) throw EZDecompressionError(ZLibErrorText(Z_NEED_DICT));
    }
    done += slice - z_.avail_out;
  }
  if (r == Z_STREAM_END && z_.avail_in > 0) {
    base_.Seek(-static_cast<int64_t>(z_.avail_in), TSeekOrigin::soCurrent);
    position_ = base_.GetPosition();
    z_.avail_in = 0;
  }
  return done;
}

int64_t TZDecompressionStream::Write(const void*, int64_t) { throw EZDecompressionError(kInvalidOperation); }

int64_t TZDecompressionStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  const int64_t total = static_cast<int64_t>(z_.total_out);
  auto skip = [this](int64_t distance) {
    uint8_t scratch[8192];
    while (distance > 0) {
      const int64_t n = std::min<int64_t>(distance, sizeof(scratch));
      if (Read(scratch, n) != n) throw EZDecompressionError(kInvalidOperation);
      distance -= n;
    }
  };
  if (Offset == 0 && Origin == TSeekOrigin::soBeginning) {
    CheckDecompressResult(inflateReset(&z_));
    z_.next_in = buffer_.get();
    z_.avail_in = 0;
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
  return static_cast<int64_t>(z_.total_out);
}
