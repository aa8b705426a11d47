// Tiny hand-made Windows metafiles for the player's tests: records are
// appended with their parameters and Build() adds the headers.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

// WMF: 16-bit parameters in record order (the caller writes them as the
// record stores them, y before x where the record says so).
class WmfBuilder {
 public:
  WmfBuilder(int16_t width, int16_t height, uint16_t inch = 96) : width_(width), height_(height), inch_(inch) {}
  uint16_t Objects = 8;

  void Rec(uint16_t fn, std::initializer_list<int> words) {
    std::vector<uint8_t> params;
    for (int w : words) Word(params, static_cast<uint16_t>(w));
    Raw(fn, params);
  }
  void Raw(uint16_t fn, const std::vector<uint8_t>& params) {
    std::vector<uint8_t> p = params;
    if (p.size() & 1) p.push_back(0);
    const uint32_t words = static_cast<uint32_t>(3 + p.size() / 2);
    if (words > maxRecord_) maxRecord_ = words;
    Dword(body_, words);
    Word(body_, fn);
    body_.insert(body_.end(), p.begin(), p.end());
  }
  // Colour as the two words of a COLORREF.
  static int Lo(uint32_t c) { return static_cast<int>(c & 0xFFFF); }
  static int Hi(uint32_t c) { return static_cast<int>(c >> 16); }

  std::vector<uint8_t> Build(bool placeable = true) const {
    std::vector<uint8_t> out;
    if (placeable) {
      Dword(out, 0x9AC6CDD7);
      Word(out, 0);
      Word(out, 0), Word(out, 0), Word(out, static_cast<uint16_t>(width_)), Word(out, static_cast<uint16_t>(height_));
      Word(out, inch_);
      Dword(out, 0);
      uint16_t sum = 0;
      for (size_t i = 0; i < 20; i += 2) sum ^= static_cast<uint16_t>(out[i] | (out[i + 1] << 8));
      Word(out, sum);
    }
    std::vector<uint8_t> body = body_;
    Dword(body, 3), Word(body, 0);  // end record
    Word(out, 1), Word(out, 9), Word(out, 0x300);
    Dword(out, static_cast<uint32_t>(9 + body.size() / 2));
    Word(out, Objects);
    Dword(out, maxRecord_);
    Word(out, 0);
    out.insert(out.end(), body.begin(), body.end());
    return out;
  }

  static void Word(std::vector<uint8_t>& v, uint16_t w) {
    v.push_back(static_cast<uint8_t>(w)), v.push_back(static_cast<uint8_t>(w >> 8));
  }
  static void Dword(std::vector<uint8_t>& v, uint32_t d) {
    Word(v, static_cast<uint16_t>(d)), Word(v, static_cast<uint16_t>(d >> 16));
  }

 private:
  int16_t width_, height_;
  uint16_t inch_;
  std::vector<uint8_t> body_;
  uint32_t maxRecord_ = 3;
};

// EMF: 32-bit parameters after type and size. The reference device has 96
// pixels per inch and the frame is width x height pixels when both are
// multiples of 48, so that record coordinates are target pixels.
class EmfBuilder {
 public:
  EmfBuilder(int32_t width, int32_t height) : width_(width), height_(height) {}
  uint16_t Handles = 8;

  void Rec(uint32_t type, std::initializer_list<int64_t> params) {
    std::vector<uint8_t> p;
    for (int64_t v : params) WmfBuilder::Dword(p, static_cast<uint32_t>(v));
    Raw(type, p);
  }
  void Raw(uint32_t type, std::vector<uint8_t> p) {
    while (p.size() & 3) p.push_back(0);
    WmfBuilder::Dword(body_, type);
    WmfBuilder::Dword(body_, static_cast<uint32_t>(8 + p.size()));
    body_.insert(body_.end(), p.begin(), p.end());
  }
  static void Float(std::vector<uint8_t>& v, float f) {
    uint32_t d;
    std::memcpy(&d, &f, 4);
    WmfBuilder::Dword(v, d);
  }

  std::vector<uint8_t> Build() const {
    std::vector<uint8_t> out;
    auto d = [&](uint32_t v) { WmfBuilder::Dword(out, v); };
    std::vector<uint8_t> body = body_;
    for (uint32_t v : {14u, 20u, 0u, 16u, 20u}) WmfBuilder::Dword(body, v);
    d(1), d(88);
    d(0), d(0), d(static_cast<uint32_t>(width_ - 1)), d(static_cast<uint32_t>(height_ - 1));
    d(0), d(0), d(static_cast<uint32_t>(width_ * 2540 / 96)), d(static_cast<uint32_t>(height_ * 2540 / 96));
    d(0x464D4520), d(0x10000), d(static_cast<uint32_t>(88 + body.size())), d(0);
    WmfBuilder::Word(out, Handles), WmfBuilder::Word(out, 0);
    d(0), d(0), d(0);
    d(960), d(960), d(254), d(254);
    out.insert(out.end(), body.begin(), body.end());
    return out;
  }

 private:
  int32_t width_, height_;
  std::vector<uint8_t> body_;
};

// A w x h WMF whose right half is a red rectangle (null pen) on nothing.
inline std::vector<uint8_t> HalfRedWmf(int16_t w, int16_t h) {
  WmfBuilder b(w, h);
  b.Rec(0x02FC, {0, 0xFF, 0, 0});  // red brush
  b.Rec(0x02FA, {5, 0, 0, 0, 0});  // null pen
  b.Rec(0x012D, {0});
  b.Rec(0x012D, {1});
  b.Rec(0x041B, {h, w, 0, static_cast<int16_t>(w / 2)});  // right half
  return b.Build();
}

// A packed 24-bit bottom-up DIB of w x h from colours 0x00BBGGRR given top row first.
inline std::vector<uint8_t> PackedDib24(int32_t w, int32_t h, const std::vector<uint32_t>& colors) {
  std::vector<uint8_t> v;
  auto d = [&](uint32_t x) { WmfBuilder::Dword(v, x); };
  d(40), d(static_cast<uint32_t>(w)), d(static_cast<uint32_t>(h));
  WmfBuilder::Word(v, 1), WmfBuilder::Word(v, 24);
  d(0), d(0), d(0), d(0), d(0), d(0);
  const int32_t stride = (w * 3 + 3) & ~3;
  for (int32_t y = h - 1; y >= 0; --y) {
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t c = colors[static_cast<size_t>(y * w + x)];
      v.push_back(static_cast<uint8_t>(c >> 16)), v.push_back(static_cast<uint8_t>(c >> 8)),
          v.push_back(static_cast<uint8_t>(c));
    }
    for (int32_t i = w * 3; i < stride; ++i) v.push_back(0);
  }
  return v;
}
