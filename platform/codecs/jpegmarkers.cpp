#include "platform/codecs/jpegmarkers.h"

#include <algorithm>
#include <cstring>

namespace {

// Read-ahead of a walk over a stream.
constexpr int64_t kStreamWindow = 8192;

bool IsRestartMarker(int marker) { return marker >= 0xD0 && marker <= 0xD7; }

}  // namespace

bool IsJpegStandaloneMarker(uint8_t Marker) { return Marker == 0x01 || (Marker >= 0xD0 && Marker <= 0xD9); }

TJpegSegmentWalker::TJpegSegmentWalker(const uint8_t* Data, int64_t Size, int64_t Start, TJpegWalkOptions Options)
    : options_(Options), window_(Data), size_(Data == nullptr || Size < 0 ? 0 : Size) {
  windowSize_ = size_;
  pos_ = std::clamp<int64_t>(Start, 0, size_);
}

TJpegSegmentWalker::TJpegSegmentWalker(TStream& Stream, TJpegWalkOptions Options)
    : options_(Options), stream_(&Stream), streamBase_(Stream.GetPosition()) {
  size_ = std::max<int64_t>(Stream.GetSize() - streamBase_, 0);
}

bool TJpegSegmentWalker::Load(int64_t offset) {
  if (offset < 0 || offset >= size_) return false;
  if (offset >= windowStart_ && offset < windowStart_ + windowSize_) return true;
  if (stream_ == nullptr) return false;
  buffer_.resize(static_cast<size_t>(kStreamWindow));
  stream_->SetPosition(streamBase_ + offset);
  const int64_t got = stream_->Read(buffer_.data(), std::min(kStreamWindow, size_ - offset));
  window_ = buffer_.data();
  windowStart_ = offset;
  windowSize_ = std::max<int64_t>(got, 0);
  // A stream shorter than its size said ends the data there.
  if (windowSize_ == 0) size_ = offset;
  return windowSize_ > 0;
}

int TJpegSegmentWalker::ByteAt(int64_t offset) {
  if (!Load(offset)) return -1;
  return window_[offset - windowStart_];
}

int64_t TJpegSegmentWalker::FindFF(int64_t offset) {
  while (Load(offset)) {
    const uint8_t* from = window_ + (offset - windowStart_);
    const int64_t left = windowStart_ + windowSize_ - offset;
    const void* hit = std::memchr(from, 0xFF, static_cast<size_t>(left));
    if (hit != nullptr) return offset + (static_cast<const uint8_t*>(hit) - from);
    offset += left;
  }
  return size_;
}

bool TJpegSegmentWalker::Stop(TJpegWalkEnd reason, int64_t position) {
  end_ = reason;
  pos_ = std::min(position, size_);
  return false;
}

bool TJpegSegmentWalker::Next(TJpegSegment& Segment) {
  if (end_ != TJpegWalkEnd::Walking) return false;
  if (lastIncomplete_) return Stop(TJpegWalkEnd::Truncated, size_);
  int64_t at = pos_;
  for (;;) {
    const bool hunting = inScan_ || options_.SkipStrayBytes;
    if (hunting) at = FindFF(at);
    const int first = ByteAt(at);
    if (first < 0) return Stop(TJpegWalkEnd::DataEnd, size_);
    if (first != 0xFF) return Stop(TJpegWalkEnd::NoMarker, at);
    // Any number of fill bytes 0xFF may come before the code.
    int64_t code = at + 1;
    int marker;
    while ((marker = ByteAt(code)) == 0xFF) ++code;
    if (marker < 0) return Stop(TJpegWalkEnd::DataEnd, size_);
    if (marker == 0x00) {
      // A stuffed 0xFF inside entropy-coded data; no marker anywhere else.
      if (!hunting) return Stop(TJpegWalkEnd::NoMarker, at);
      at = code + 1;
      continue;
    }
    Segment = TJpegSegment();
    Segment.Marker = static_cast<uint8_t>(marker);
    Segment.Offset = code - 1;
    if (IsJpegStandaloneMarker(Segment.Marker)) {
      Segment.PayloadOffset = code + 1;
      if (!IsRestartMarker(marker)) inScan_ = false;
      if (stream_ == nullptr) Segment.Payload = window_ + Segment.PayloadOffset;
      pos_ = Segment.PayloadOffset;
      return true;
    }
    inScan_ = false;
    const int high = ByteAt(code + 1);
    const int low = ByteAt(code + 2);
    if (high < 0 || low < 0) return Stop(TJpegWalkEnd::Truncated, size_);
    const int64_t length = (high << 8) | low;
    if (length < 2) return Stop(TJpegWalkEnd::BadLength, code + 3);
    Segment.PayloadOffset = code + 3;
    Segment.PayloadSize = length - 2;
    Segment.Available = std::clamp<int64_t>(size_ - Segment.PayloadOffset, 0, Segment.PayloadSize);
    Segment.Complete = Segment.Available == Segment.PayloadSize;
    if (stream_ == nullptr) Segment.Payload = window_ + Segment.PayloadOffset;
    inScan_ = marker == 0xDA;
    lastIncomplete_ = !Segment.Complete;
    pos_ = std::min(Segment.End(), size_);
    return true;
  }
}

std::vector<uint8_t> TJpegSegmentWalker::PayloadBytes(const TJpegSegment& Segment) {
  const int64_t n = std::clamp<int64_t>(std::min(Segment.Available, size_ - Segment.PayloadOffset), 0, size_);
  std::vector<uint8_t> out(static_cast<size_t>(n));
  if (n == 0) return out;
  if (stream_ == nullptr) {
    std::memcpy(out.data(), window_ + Segment.PayloadOffset, static_cast<size_t>(n));
    return out;
  }
  stream_->SetPosition(streamBase_ + Segment.PayloadOffset);
  const int64_t got = stream_->Read(out.data(), n);
  out.resize(static_cast<size_t>(std::max<int64_t>(got, 0)));
  return out;
}
