#include "codec_test_support.h"

#include <cctype>

namespace {

// Header fields of a netpbm file: numbers separated by blanks and comments.
struct HeaderReader {
  const Bytes& d;
  size_t p = 2;
  bool Number(int64_t& v) {
    while (p < d.size()) {
      if (d[p] == '#') {
        while (p < d.size() && d[p] != '\n') ++p;
      } else if (std::isspace(d[p])) {
        ++p;
      } else {
        break;
      }
    }
    if (p >= d.size() || !std::isdigit(d[p])) return false;
    v = 0;
    while (p < d.size() && std::isdigit(d[p])) v = v * 10 + (d[p++] - '0');
    return true;
  }
};

}  // namespace

ToolPicture ParseToolPicture(const Bytes& d) {
  ToolPicture pic;
  if (d.size() < 3 || d[0] != 'P') return pic;
  const char kind = static_cast<char>(d[1]);
  HeaderReader r{d};
  int64_t w = 0, h = 0, maximum = 1, depth = 3;
  if (kind == '7') {
    // PAM: keyword lines up to ENDHDR.
    std::string text(d.begin(), d.end());
    const size_t end = text.find("ENDHDR\n");
    if (end == std::string::npos) return pic;
    auto value = [&](const std::string& key) {
      const size_t at = text.find("\n" + key + " ");
      return at < end ? std::atoll(text.c_str() + at + key.size() + 2) : 0;
    };
    w = value("WIDTH");
    h = value("HEIGHT");
    depth = value("DEPTH");
    maximum = value("MAXVAL");
    r.p = end + 7;
  } else {
    if (!r.Number(w) || !r.Number(h)) return pic;
    if (kind != '4' && !r.Number(maximum)) return pic;
    ++r.p;
    depth = kind == '6' ? 3 : 1;
  }
  if (maximum != 255 && kind != '4') return pic;
  pic.Width = static_cast<int32_t>(w);
  pic.Height = static_cast<int32_t>(h);
  const size_t rowBytes = kind == '4' ? static_cast<size_t>((w + 7) / 8) : static_cast<size_t>(w * depth);
  if (d.size() < r.p + rowBytes * static_cast<size_t>(h)) return pic;
  for (int64_t y = 0; y < h; ++y) {
    const uint8_t* row = d.data() + r.p + rowBytes * static_cast<size_t>(y);
    for (int64_t x = 0; x < w; ++x) {
      if (kind == '4') {
        const bool black = (row[x / 8] & (0x80 >> (x % 8))) != 0;
        const uint8_t v = black ? 0 : 255;
        pic.Pixels.push_back(Rgb(v, v, v));
      } else if (depth < 3) {
        const uint8_t v = row[x * depth];
        pic.Pixels.push_back(Rgb(v, v, v));
        if (depth == 2) pic.Alpha.push_back(row[x * depth + 1]);
      } else {
        pic.Pixels.push_back(Rgb(row[x * depth], row[x * depth + 1], row[x * depth + 2]));
        if (depth == 4) pic.Alpha.push_back(row[x * depth + 3]);
      }
    }
  }
  pic.Ok = true;
  return pic;
}

Bytes PpmOf(TIMBitmap& image) {
  Bytes out;
  PutText(out, "P6\n" + std::to_string(image.GetWidth()) + " " + std::to_string(image.GetHeight()) + "\n255\n");
  for (const TIMRGB& c : PixelsOf(image)) {
    out.push_back(c.Red);
    out.push_back(c.Green);
    out.push_back(c.Blue);
  }
  return out;
}

Bytes PamOf(TIMBitmap& image, const std::vector<uint8_t>& alpha) {
  Bytes out;
  PutText(out, "P7\nWIDTH " + std::to_string(image.GetWidth()) + "\nHEIGHT " + std::to_string(image.GetHeight()) +
                   "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n");
  size_t i = 0;
  for (const TIMRGB& c : PixelsOf(image)) {
    out.push_back(c.Red);
    out.push_back(c.Green);
    out.push_back(c.Blue);
    out.push_back(alpha[i++]);
  }
  return out;
}
