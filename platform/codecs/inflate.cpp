#include "platform/codecs/inflate.h"

#include <zlib.h>

#include <algorithm>

namespace {

// zlib counts in 32-bit units: larger inputs and outputs go in slices.
constexpr int64_t kMaxSlice = int64_t{1} << 30;

}  // namespace

struct TInflater::State {
  z_stream z{};
  bool live = false;
};

TInflater::TInflater(const TInflateOptions& Options) : z_(std::make_unique<State>()), options_(Options) {
  if (options_.MaxOutput < 0) options_.MaxOutput = 0;
  const int r = inflateInit(&z_->z);
  z_->live = r == Z_OK;
  if (!z_->live) {
    zlibCode_ = r;
    status_ = TInflateStatus::DataError;
  }
}

TInflater::~TInflater() {
  if (z_->live) inflateEnd(&z_->z);
}

void TInflater::Reset() {
  input_ = nullptr;
  inputLeft_ = 0;
  totalOut_ = 0;
  zlibCode_ = 0;
  z_->z.next_in = nullptr;
  z_->z.avail_in = 0;
  const int r = z_->live ? inflateReset(&z_->z) : Z_STREAM_ERROR;
  status_ = r == Z_OK ? TInflateStatus::Running : TInflateStatus::DataError;
  if (r != Z_OK) zlibCode_ = r;
}

void TInflater::Input(const void* Data, int64_t Size) {
  input_ = static_cast<const uint8_t*>(Data);
  inputLeft_ = Data == nullptr || Size < 0 ? 0 : Size;
  z_->z.next_in = nullptr;
  z_->z.avail_in = 0;
  if (status_ == TInflateStatus::StreamEnd && inputLeft_ > 0 && options_.Trailing == TInflateTrailing::Refuse)
    status_ = TInflateStatus::TrailingData;
}

int64_t TInflater::InputLeft() const { return inputLeft_ + z_->z.avail_in; }

TInflateStatus TInflater::SetStatus(TInflateStatus status) {
  status_ = status;
  if (status_ == TInflateStatus::StreamEnd && InputLeft() > 0 && options_.Trailing == TInflateTrailing::Refuse)
    status_ = TInflateStatus::TrailingData;
  return status_;
}

TInflateStatus TInflater::Finish() {
  if (status_ == TInflateStatus::Running) status_ = TInflateStatus::Truncated;
  return status_;
}

// One inflate call's worth of work into `room` bytes at `dest`.
TInflateStatus TInflater::Run(uint8_t* dest, int64_t room, int64_t& produced) {
  z_stream& z = z_->z;
  produced = 0;
  if (z.avail_in == 0 && inputLeft_ > 0) {
    const int64_t n = std::min(inputLeft_, kMaxSlice);
    z.next_in = const_cast<Bytef*>(input_);
    z.avail_in = static_cast<uInt>(n);
    input_ += n;
    inputLeft_ -= n;
  }
  // Called also without input: zlib may still hold output from input it
  // has taken (and says Z_BUF_ERROR when it has none).
  const int64_t slice = std::min(room, kMaxSlice);
  z.next_out = dest;
  z.avail_out = static_cast<uInt>(slice);
  const int r = inflate(&z, Z_NO_FLUSH);
  produced = slice - z.avail_out;
  switch (r) {
    case Z_OK: return TInflateStatus::Running;
    case Z_STREAM_END: return SetStatus(TInflateStatus::StreamEnd);
    case Z_NEED_DICT: return SetStatus(TInflateStatus::NeedDictionary);
    // No progress was possible: more input is wanted.
    case Z_BUF_ERROR: return TInflateStatus::Running;
    default:
      zlibCode_ = r;
      return SetStatus(TInflateStatus::DataError);
  }
}

TInflateStatus TInflater::Inflate(void* Dest, int64_t Room, int64_t& Produced) {
  Produced = 0;
  auto* out = static_cast<uint8_t*>(Dest);
  while (status_ == TInflateStatus::Running && Produced < Room) {
    const int64_t capRoom = options_.MaxOutput - totalOut_;
    int64_t got = 0;
    const int64_t inputBefore = InputLeft();
    if (capRoom <= 0) {
      // At the cap: the data may end right here, or want to go on.
      uint8_t probe = 0;
      const TInflateStatus s = Run(&probe, 1, got);
      if (got > 0) return SetStatus(TInflateStatus::OutputCap);
      if (s != TInflateStatus::Running || InputLeft() == 0 || InputLeft() == inputBefore) return status_;
      continue;
    }
    Run(out + Produced, std::min(Room - Produced, capRoom), got);
    Produced += got;
    totalOut_ += got;
    // Neither input used nor output made: the input is used up.
    if (got == 0 && InputLeft() == inputBefore) break;
  }
  return status_;
}

TInflateStatus InflateAll(const void* Data, int64_t Size, std::vector<uint8_t>& Out, const TInflateOptions& Options,
                          int64_t InitialSize, int* ZLibCode) {
  TInflater inflater(Options);
  inflater.Input(Data, Size);
  const int64_t cap = std::max<int64_t>(inflater.Status() == TInflateStatus::Running ? Options.MaxOutput : 0, 0);
  const int64_t step = std::max<int64_t>(256, (std::max<int64_t>(Size, 0) + 255) & ~int64_t{255});
  // One byte past the cap, so that the end of data exactly at the cap is seen.
  int64_t size = std::clamp<int64_t>(InitialSize > 0 ? InitialSize : step, 1, cap < INT64_MAX ? cap + 1 : cap);
  Out.resize(static_cast<size_t>(size));
  int64_t done = 0;
  for (;;) {
    int64_t got = 0;
    const TInflateStatus s = inflater.Inflate(Out.data() + done, size - done, got);
    done += got;
    if (s != TInflateStatus::Running) break;
    if (done < size) {
      inflater.Finish();
      break;
    }
    const int64_t limit = cap < INT64_MAX ? cap + 1 : cap;
    size = std::min(limit, size + std::max(size, step));
    if (size <= done) size = done + 1;
    Out.resize(static_cast<size_t>(size));
  }
  Out.resize(static_cast<size_t>(done));
  Out.shrink_to_fit();
  if (ZLibCode != nullptr) *ZLibCode = inflater.ZLibCode();
  return inflater.Status();
}
