// Builds small PSD files byte by byte for the reader tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace psd_test {

using Buf = std::vector<uint8_t>;

inline void Be(Buf& b, uint64_t v, int n) {
  for (int i = n - 1; i >= 0; --i) b.push_back(uint8_t(v >> (8 * i)));
}
inline void Append(Buf& b, const Buf& more) { b.insert(b.end(), more.begin(), more.end()); }
inline void Text(Buf& b, const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }

inline Buf Header(int channels, int64_t h, int64_t w, int depth, int mode) {
  Buf b;
  Text(b, "8BPS");
  Be(b, 1, 2);
  Be(b, 0, 6);
  Be(b, uint64_t(channels), 2);
  Be(b, uint64_t(h), 4);
  Be(b, uint64_t(w), 4);
  Be(b, uint64_t(depth), 2);
  Be(b, uint64_t(mode), 2);
  return b;
}

// One image resource block.
inline Buf Resource(int id, const Buf& data, const std::string& name = "") {
  Buf b;
  Text(b, "8BIM");
  Be(b, uint64_t(id), 2);
  b.push_back(uint8_t(name.size()));
  Text(b, name);
  if ((name.size() + 1) % 2) b.push_back(0);
  Be(b, data.size(), 4);
  Append(b, data);
  if (data.size() % 2) b.push_back(0);
  return b;
}

inline Buf Section(const Buf& body) {
  Buf b;
  Be(b, body.size(), 4);
  Append(b, body);
  return b;
}

struct Layer {
  int32_t Top, Left, Bottom, Right;
  uint8_t Opacity = 255, Clipping = 0, Flags = 0;
  std::string Name{};
  // Channel id and its raw plane (row by row, stored uncompressed).
  std::vector<std::pair<int16_t, Buf>> Channels{};
  bool HasMask = false;
  int32_t MTop = 0, MLeft = 0, MBottom = 0, MRight = 0;
};

inline Buf LayerSection(const std::vector<Layer>& layers) {
  Buf info;
  Be(info, layers.size(), 2);
  for (const Layer& l : layers) {
    Be(info, uint32_t(l.Top), 4);
    Be(info, uint32_t(l.Left), 4);
    Be(info, uint32_t(l.Bottom), 4);
    Be(info, uint32_t(l.Right), 4);
    Be(info, l.Channels.size(), 2);
    for (const auto& [id, plane] : l.Channels) {
      Be(info, uint16_t(id), 2);
      Be(info, plane.size() + 2, 4);
    }
    Text(info, "8BIMnorm");
    info.push_back(l.Opacity);
    info.push_back(l.Clipping);
    info.push_back(l.Flags);
    info.push_back(0);
    Buf extra;
    if (l.HasMask) {
      Be(extra, 20, 4);
      Be(extra, uint32_t(l.MTop), 4);
      Be(extra, uint32_t(l.MLeft), 4);
      Be(extra, uint32_t(l.MBottom), 4);
      Be(extra, uint32_t(l.MRight), 4);
      extra.push_back(0);
      extra.push_back(0);
      Be(extra, 0, 2);
    } else {
      Be(extra, 0, 4);
    }
    Be(extra, 0, 4);
    extra.push_back(uint8_t(l.Name.size()));
    Text(extra, l.Name);
    while (extra.size() % 4) extra.push_back(0);
    Be(info, extra.size(), 4);
    Append(info, extra);
  }
  for (const Layer& l : layers)
    for (const auto& ch : l.Channels) {
      Be(info, 0, 2);
      Append(info, ch.second);
    }
  if (info.size() % 2) info.push_back(0);
  Buf section = Section(info);
  Be(section, 0, 4);  // global layer mask info
  return Section(section);
}

// The merged image: raw planes one after the other.
inline Buf RawMerged(const std::vector<Buf>& planes) {
  Buf b;
  Be(b, 0, 2);
  for (const Buf& p : planes) Append(b, p);
  return b;
}

// PackBits planes: one literal packet per row of `width` bytes (width <= 128).
inline Buf PackedMerged(const std::vector<Buf>& planes, int width) {
  Buf b, table, data;
  Be(b, 1, 2);
  for (const Buf& p : planes)
    for (size_t row = 0; row < p.size() / size_t(width); ++row) {
      Be(table, size_t(width) + 1, 2);
      data.push_back(uint8_t(width - 1));
      data.insert(data.end(), p.begin() + ptrdiff_t(row * width), p.begin() + ptrdiff_t((row + 1) * width));
    }
  Append(b, table);
  Append(b, data);
  return b;
}

inline Buf Plane(int w, int h, uint8_t (*fn)(int, int)) {
  Buf b;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.push_back(fn(x, y));
  return b;
}

inline Buf File(const Buf& header, const Buf& colourMode, const Buf& resources, const Buf& layers, const Buf& merged) {
  Buf b = header;
  Append(b, Section(colourMode));
  Append(b, Section(resources));
  if (layers.empty()) {
    Be(b, 0, 4);
  } else {
    Append(b, layers);
  }
  Append(b, merged);
  return b;
}

}  // namespace psd_test
