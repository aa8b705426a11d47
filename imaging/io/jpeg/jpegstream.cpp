// Marker walks over a JPEG datastream without the library: the content
// test, the length of a datastream, the picture's size and the joining (and
// splitting) of an ICC profile.
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "imaging/io/jpeg/jpegfilt.h"
#include "imaging/model/colour/imicc.h"
#include "platform/codecs/jpegmarkers.h"

namespace {

// The chunk marker of an ICC profile: the text, its NUL, sequence number
// and chunk count come before the data.
constexpr char kIccSignature[] = "ICC_PROFILE";
constexpr int32_t kIccHeaderBytes = 14;
// Profile bytes in one chunk: a marker's payload less the chunk header.
constexpr int64_t kIccChunkData = 65533 - kIccHeaderBytes;

// Restores the stream position when the walk ends, however it ends.
class TPositionKeeper {
 public:
  explicit TPositionKeeper(TStream& s) : stream_(s), position_(s.GetPosition()) {}
  ~TPositionKeeper() {
    try {
      stream_.SetPosition(position_);
    } catch (...) {
    }
  }
  int64_t Position() const { return position_; }

 private:
  TStream& stream_;
  int64_t position_;
};

// The marker walks go on over stray bytes, as the JPEG library's marker
// reader does.
constexpr TJpegWalkOptions kLenientWalk{true};

}  // namespace

int64_t FindJpegStart(TStream& Stream) {
  TPositionKeeper keep(Stream);
  const int64_t start = keep.Position();
  std::array<uint8_t, 102> window{};
  int64_t got = Stream.Read(window.data(), static_cast<int64_t>(window.size()));
  for (int64_t i = 0; i + 2 < got && i < 100; ++i)
    if (window[static_cast<size_t>(i)] == 0xFF && window[static_cast<size_t>(i) + 1] == 0xD8 &&
        window[static_cast<size_t>(i) + 2] == 0xFF)
      return start + i;
  return -1;
}

int32_t JpegStreamLength(TStream& Stream) {
  TPositionKeeper keep(Stream);
  TJpegSegmentWalker walk(Stream, kLenientWalk);
  TJpegSegment segment;
  int64_t length = -1;
  while (walk.Next(segment))
    if (segment.Marker == 0xD9) {
      length = segment.End();
      break;
    }
  // Without an end of image the datastream runs as far as the walk got.
  if (length < 0) length = walk.Position();
  if (length > INT32_MAX) length = INT32_MAX;
  return static_cast<int32_t>(length);
}

bool ReadJpegPictureSize(TStream& Stream, TIOPictureSize& Size) {
  TPositionKeeper keep(Stream);
  uint8_t start[2] = {};
  if (Stream.Read(start, 2) != 2 || start[0] != 0xFF || start[1] != 0xD8) return false;
  Stream.SetPosition(keep.Position());
  TJpegSegmentWalker walk(Stream);
  TJpegSegment segment;
  while (walk.Next(segment)) {
    if (segment.Marker == 0xD9 || segment.Marker == 0xDA) return false;
    if (!IsJpegFrameMarker(segment.Marker)) continue;
    // Precision, height, width and the number of components.
    uint8_t frame[6] = {};
    if (segment.Available < 6) return false;
    Stream.SetPosition(keep.Position() + segment.PayloadOffset);
    if (Stream.Read(frame, 6) != 6) return false;
    Size.Width = (frame[3] << 8) | frame[4];
    Size.Height = (frame[1] << 8) | frame[2];
    Size.BitsPerPixel = frame[0] * frame[5];
    return true;
  }
  return false;
}

void ReadJpegIccProfile(TStream& Stream, TIOParamsVals& Params) {
  TPositionKeeper keep(Stream);
  TJpegSegmentWalker walk(Stream, kLenientWalk);
  // Chunk data by chunk number (sequence number minus one, as a byte).
  std::array<std::vector<uint8_t>, 256> chunks;
  std::array<bool, 256> present{};
  int32_t found = 0;
  TJpegSegment segment;
  while (walk.Next(segment)) {
    const uint8_t m = segment.Marker;
    if (IsJpegFrameMarker(m) || m == 0xD9) break;
    if (m != 0xE2) continue;
    if (!segment.Complete) break;
    const std::vector<uint8_t> payload = walk.PayloadBytes(segment);
    // A chunk needs its whole 14-byte header; shorter ones carry nothing.
    if (payload.size() < static_cast<size_t>(kIccHeaderBytes) ||
        std::memcmp(payload.data(), kIccSignature, sizeof(kIccSignature)) != 0)
      continue;
    const uint8_t number = static_cast<uint8_t>(payload[12] - 1);
    const uint8_t count = payload[13];
    if (!present[number]) ++found;
    present[number] = true;  // a repeated number replaces the earlier chunk
    chunks[number].assign(payload.begin() + kIccHeaderBytes, payload.end());
    if (found == count) break;
  }
  size_t total = 0;
  for (const auto& c : chunks) total += c.size();
  if (total == 0) return;
  std::vector<uint8_t> profile;
  profile.reserve(total);
  for (const auto& c : chunks) profile.insert(profile.end(), c.begin(), c.end());
  Params.GetInputICCProfile().LoadFromBuffer(profile.data(), static_cast<int64_t>(profile.size()));
}

bool IsJpegIccChunk(const uint8_t* Data, int64_t Length) {
  return Data != nullptr && Length >= kIccHeaderBytes && std::memcmp(Data, kIccSignature, sizeof(kIccSignature)) == 0;
}

std::vector<std::vector<uint8_t>> JpegIccChunks(const uint8_t* Profile, int64_t Length) {
  std::vector<std::vector<uint8_t>> chunks;
  if (Profile == nullptr || Length <= 0) return chunks;
  const int64_t count = (Length + kIccChunkData - 1) / kIccChunkData;
  if (count > 255) return chunks;
  for (int64_t i = 0; i < count; ++i) {
    const int64_t at = i * kIccChunkData;
    const int64_t n = std::min(kIccChunkData, Length - at);
    std::vector<uint8_t> chunk(kIccSignature, kIccSignature + sizeof(kIccSignature));
    chunk.push_back(static_cast<uint8_t>(i + 1));
    chunk.push_back(static_cast<uint8_t>(count));
    chunk.insert(chunk.end(), Profile + at, Profile + at + n);
    chunks.push_back(std::move(chunk));
  }
  return chunks;
}
