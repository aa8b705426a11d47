// Mini-thumbnails of the gallery definition file: small bitmaps kept in the
// file as BMP file images in MIME Base64. The gallery never draws them; it
// reads them into bitmaps, drops unsound ones, and writes them back.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TBitmap;

// MIME Base64 (standard alphabet, "=" fill) in lines of 76 characters joined
// by CR LF, with no line break after the last line.
std::string EncodeBase64Mime(const uint8_t* data, size_t size);
inline std::string EncodeBase64Mime(const std::vector<uint8_t>& data) {
  return EncodeBase64Mime(data.data(), data.size());
}
// Length of EncodeBase64Mime's result for `size` input bytes.
size_t Base64MimeLength(size_t size);
// Decodes Base64, skipping every character outside the alphabet (blanks,
// line breaks); decoding stops at the first "=". False when the characters
// cannot form whole bytes (one lone character left in the last group).
bool DecodeBase64(std::string_view text, std::vector<uint8_t>& out);

// The bitmap a mini-thumbnail element's text holds, or nullptr with `error`
// set when the text is no Base64, the bytes are no BMP file image, or the
// image's headers disagree with its data.
std::unique_ptr<TBitmap> DecodeMiniThumbnail(std::string_view text, std::string& error);
// The element text of a bitmap: its BMP file image in MIME Base64.
std::string EncodeMiniThumbnail(const TBitmap& bitmap);
