#include "gallery/MiniThumbnail.h"

#include <array>

#include "imaging/model/core/imutils.h"
#include "platform/classes.h"
#include "platform/gdi/canvas/graphics.h"
#include "platform/sysutils.h"

namespace {

// The alphabet Base64EncodeGroup writes, read back by the decoder.
constexpr char kBase64Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// MIME lines hold 76 characters, that is 57 input bytes.
constexpr size_t kMimeLineBytes = 57;

constexpr std::array<int8_t, 256> MakeDecodeTable() {
  std::array<int8_t, 256> t{};
  for (auto& v : t) v = -1;
  for (int i = 0; i < 64; ++i) t[static_cast<uint8_t>(kBase64Alphabet[i])] = static_cast<int8_t>(i);
  return t;
}
constexpr std::array<int8_t, 256> kDecodeTable = MakeDecodeTable();

}  // namespace

size_t Base64MimeLength(size_t size) {
  if (size == 0) return 0;
  return 4 * ((size + 2) / 3) + 2 * ((size - 1) / kMimeLineBytes);
}

std::string EncodeBase64Mime(const uint8_t* data, size_t size) {
  std::string out;
  out.reserve(Base64MimeLength(size));
  for (size_t i = 0; i < size; i += 3) {
    if (i > 0 && i % kMimeLineBytes == 0) out += "\r\n";
    char group[4];
    Base64EncodeGroup(data + i, group, size - i < 3 ? static_cast<int>(size - i) : 3);
    out.append(group, 4);
  }
  return out;
}

bool DecodeBase64(std::string_view text, std::vector<uint8_t>& out) {
  out.clear();
  out.reserve(text.size() / 4 * 3);
  uint32_t acc = 0;
  int bits = 0;
  size_t symbols = 0;
  for (char c : text) {
    if (c == '=') break;
    int8_t v = kDecodeTable[static_cast<uint8_t>(c)];
    if (v < 0) continue;
    ++symbols;
    acc = (acc << 6) | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<uint8_t>(acc >> bits));
      acc &= (1u << bits) - 1;
    }
  }
  return symbols % 4 != 1;
}

std::unique_ptr<TBitmap> DecodeMiniThumbnail(std::string_view text, std::string& error) {
  std::vector<uint8_t> bytes;
  if (!DecodeBase64(text, bytes)) {
    error = "Base64 text is not valid";
    return nullptr;
  }
  if (bytes.empty()) {
    error = "no bitmap data";
    return nullptr;
  }
  TMemoryStream stream;
  stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  stream.SetPosition(0);
  auto bitmap = std::make_unique<TBitmap>();
  try {
    bitmap->LoadFromStream(stream);
  } catch (const Exception& e) {
    error = e.Message();
    return nullptr;
  }
  if (bitmap->Empty()) {
    error = "no bitmap data";
    return nullptr;
  }
  return bitmap;
}

std::string EncodeMiniThumbnail(const TBitmap& bitmap) {
  TMemoryStream stream;
  bitmap.SaveToStream(stream);
  return EncodeBase64Mime(stream.Memory(), static_cast<size_t>(stream.GetSize()));
}
