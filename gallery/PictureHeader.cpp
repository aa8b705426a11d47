#include "gallery/PictureHeader.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "gallery/PictureFile.h"

namespace {

// Reads from a file at given offsets; every read is bounded by the file.
class THeaderFile {
 public:
  explicit THeaderFile(const std::string& fileName) : file_(fileName) {}
  bool Ok() const { return file_.IsOpen(); }

  bool Read(int64_t offset, void* to, size_t bytes) {
    if (offset < 0 || !Ok()) return false;
    size_t got = 0;
    while (got < bytes) {
      const ssize_t n = ::pread(file_.Handle(), static_cast<char*>(to) + got, bytes - got,
                                static_cast<off_t>(offset + static_cast<int64_t>(got)));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      got += static_cast<size_t>(n);
    }
    return true;
  }
  bool U8(int64_t offset, uint32_t& v) {
    uint8_t b = 0;
    if (!Read(offset, &b, 1)) return false;
    v = b;
    return true;
  }
  bool U16(int64_t offset, bool bigEndian, uint32_t& v) {
    uint8_t b[2];
    if (!Read(offset, b, 2)) return false;
    v = bigEndian ? (b[0] << 8) | b[1] : (b[1] << 8) | b[0];
    return true;
  }
  bool U32(int64_t offset, bool bigEndian, uint32_t& v) {
    uint8_t b[4];
    if (!Read(offset, b, 4)) return false;
    v = bigEndian ? (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3]
                  : (uint32_t{b[3]} << 24) | (uint32_t{b[2]} << 16) | (uint32_t{b[1]} << 8) | b[0];
    return true;
  }

 private:
  TPictureFile file_;
};

bool Jpeg(THeaderFile& f, TPictureHeader& h) {
  // The segments up to the first frame header. A file has a few dozen at
  // most; the bound keeps a file of nothing but markers from walking long.
  int64_t at = 2;
  for (int segments = 0; segments < 4096; ++segments) {
    uint32_t ff = 0, marker = 0;
    if (!f.U8(at, ff) || ff != 0xFF) return false;
    // Fill bytes before a marker.
    do {
      if (!f.U8(++at, marker)) return false;
    } while (marker == 0xFF);
    ++at;
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
    if (marker == 0xD9 || marker == 0xDA) return false;  // the end, or data, before any frame
    uint32_t length = 0;
    if (!f.U16(at, true, length) || length < 2) return false;
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      uint32_t precision = 0, height = 0, width = 0, components = 0;
      if (!f.U8(at + 2, precision) || !f.U16(at + 3, true, height) || !f.U16(at + 5, true, width) ||
          !f.U8(at + 7, components))
        return false;
      h = {width, height, static_cast<int32_t>(precision * components)};
      return true;
    }
    at += length;
  }
  return false;
}

bool Png(THeaderFile& f, TPictureHeader& h) {
  char type[4];
  uint32_t width = 0, height = 0, depth = 0, colour = 0;
  if (!f.Read(12, type, 4) || std::memcmp(type, "IHDR", 4) != 0) return false;
  if (!f.U32(16, true, width) || !f.U32(20, true, height) || !f.U8(24, depth) || !f.U8(25, colour)) return false;
  const int channels = colour == 2 ? 3 : colour == 4 ? 2 : colour == 6 ? 4 : 1;
  h = {width, height, static_cast<int32_t>(depth * channels)};
  return true;
}

bool Tiff(THeaderFile& f, bool big, TPictureHeader& h) {
  uint32_t ifd = 0, count = 0;
  if (!f.U32(4, big, ifd) || !f.U16(ifd, big, count)) return false;
  uint32_t width = 0, height = 0, samples = 1, bits = 1;
  for (uint32_t i = 0; i < count && i < 1000; ++i) {
    const int64_t entry = int64_t{ifd} + 2 + int64_t{i} * 12;
    uint32_t tag = 0, type = 0, n = 0, value = 0;
    if (!f.U16(entry, big, tag) || !f.U16(entry + 2, big, type) || !f.U32(entry + 4, big, n)) return false;
    // A SHORT value sits in the first two bytes of the field, a LONG fills it.
    if (type == 3) {
      if (n <= 2) {
        if (!f.U16(entry + 8, big, value)) return false;
      } else {
        uint32_t where = 0;
        if (!f.U32(entry + 8, big, where) || !f.U16(where, big, value)) return false;
      }
    } else if (type == 4) {
      if (!f.U32(entry + 8, big, value)) return false;
    } else {
      continue;
    }
    if (tag == 256) width = value;
    if (tag == 257) height = value;
    if (tag == 258) bits = value;
    if (tag == 277) samples = value;
  }
  if (samples > 64 || bits > 64) return false;
  h = {width, height, static_cast<int32_t>(bits * samples)};
  return true;
}

bool Psd(THeaderFile& f, TPictureHeader& h) {
  uint32_t channels = 0, height = 0, width = 0, depth = 0;
  if (!f.U16(12, true, channels) || !f.U32(14, true, height) || !f.U32(18, true, width) || !f.U16(22, true, depth))
    return false;
  if (channels > 56) return false;
  h = {width, height, static_cast<int32_t>(channels * depth)};
  return true;
}

bool Bmp(THeaderFile& f, TPictureHeader& h) {
  uint32_t size = 0, width = 0, height = 0, bits = 0;
  if (!f.U32(14, false, size)) return false;
  if (size == 12) {
    if (!f.U16(18, false, width) || !f.U16(20, false, height) || !f.U16(24, false, bits)) return false;
    h = {width, height, static_cast<int32_t>(bits)};
    return true;
  }
  if (!f.U32(18, false, width) || !f.U32(22, false, height) || !f.U16(28, false, bits)) return false;
  // A negative height stores the rows top-down.
  h = {static_cast<int32_t>(width), std::abs(int64_t{static_cast<int32_t>(height)}), static_cast<int32_t>(bits)};
  return true;
}

bool Gif(THeaderFile& f, TPictureHeader& h) {
  uint32_t width = 0, height = 0;
  if (!f.U16(6, false, width) || !f.U16(8, false, height)) return false;
  h = {width, height, 32};
  return true;
}

}  // namespace

bool ReadPictureHeader(const std::string& fileName, TPictureHeader& header) {
  THeaderFile f(fileName);
  std::array<uint8_t, 8> start{};
  if (!f.Ok() || !f.Read(0, start.data(), start.size())) return false;
  auto is = [&](const char* sig, size_t n) { return std::memcmp(start.data(), sig, n) == 0; };
  TPictureHeader h;
  bool read = false;
  if (start[0] == 0xFF && start[1] == 0xD8)
    read = Jpeg(f, h);
  else if (is("\x89PNG\r\n\x1a\n", 8))
    read = Png(f, h);
  else if (is("II*\0", 4) || is("MM\0*", 4))
    read = Tiff(f, start[0] == 'M', h);
  else if (is("8BPS", 4))
    read = Psd(f, h);
  else if (is("BM", 2))
    read = Bmp(f, h);
  else if (is("GIF8", 4))
    read = Gif(f, h);
  if (!read || h.Width <= 0 || h.Height <= 0) return false;
  header = h;
  return true;
}
