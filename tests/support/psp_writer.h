// Paint Shop Pro files for tests, written from the format's published
// layout: the file header, the general image attributes, a palette for 8-bit
// images, a layer bank of raster layers (colour channels and an optional
// transparency mask) and, when asked, a composite image bank. Channels are
// stored uncompressed (rows padded to four bytes), run-length coded or zlib
// deflated. Independent of the library's reader on purpose.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

struct TPspWriterOptions {
  // The file's major version: 3 (Paint Shop Pro 5), 4 (6), 5 (7), 6, 7 ...
  // (past 8 with the newer raster layer extension block).
  int32_t MajorVersion = 5;
  // 0 none, 1 run-length, 2 LZ77 (zlib).
  int32_t Compression = 0;
  // 24 (red, green and blue channels), 48 (the same with 16-bit samples,
  // each byte v stored as v * 257), 8 (palette indexes; the image may hold
  // at most 256 colours) or 16 (gray only).
  int32_t BitDepth = 24;
  // 8 and 16-bit: the image's red bytes are the gray levels (an 8-bit file
  // has the gray ramp as palette); the attributes carry the greyscale flag.
  bool Greyscale = false;
  // Alpha per pixel (width x height bytes, 255 opaque); empty = no
  // transparency mask channel.
  std::vector<uint8_t> Alpha;
  // Also a composite image bank (major version 4 and later) holding the same
  // pixels as the single layer.
  bool CompositeBank = false;
  // Resolution in pixels per inch.
  double Resolution = 72.0;
  // Uncompressed rows padded to four bytes, as the layout's description
  // suggests; files Paint Shop Pro writes store them unpadded (the default).
  bool PadUncompressedRows = false;
};

// One raster layer: its pixels (red, green, blue per pixel, top row first),
// optional alpha, its place on the canvas, opacity and visibility.
struct TPspLayer {
  std::string Name = "Layer";
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Width = 0;
  int32_t Height = 0;
  std::vector<uint8_t> Rgb;
  std::vector<uint8_t> Alpha;  // empty = opaque
  uint8_t Opacity = 255;
  bool Visible = true;
};

// The composite image of a composite image bank (24-bit).
struct TPspComposite {
  int32_t Width = 0;
  int32_t Height = 0;
  std::vector<uint8_t> Rgb;
  std::vector<uint8_t> Alpha;  // empty = opaque
};

namespace psp_writer_detail {

enum : uint16_t {
  kImageBlock = 0,
  kColorBlock = 2,
  kLayerStartBlock = 3,
  kLayerBlock = 4,
  kChannelBlock = 5,
  kCompositeImageBlock = 9,
  kCompositeBankBlock = 16,
  kCompositeAttributesBlock = 17,
};
enum : uint16_t { kDibImage = 0, kDibTransMask = 1, kDibComposite = 8, kDibCompositeTransMask = 9 };
enum : uint16_t { kChannelComposite = 0, kChannelRed = 1, kChannelGreen = 2, kChannelBlue = 3 };

struct TOut {
  std::vector<uint8_t> B;
  void U8(uint32_t v) { B.push_back(static_cast<uint8_t>(v)); }
  void U16(uint32_t v) {
    U8(v & 255);
    U8((v >> 8) & 255);
  }
  void U32(uint32_t v) {
    U16(v & 0xFFFF);
    U16(v >> 16);
  }
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void F64(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    U32(static_cast<uint32_t>(bits));
    U32(static_cast<uint32_t>(bits >> 32));
  }
  void Bytes(const std::vector<uint8_t>& v) { B.insert(B.end(), v.begin(), v.end()); }
  void Zeros(size_t n) { B.insert(B.end(), n, 0); }
};

// A block: "~BK\0", its id, (version 3: the length of its first chunk,)
// the length of its data, then the data.
inline std::vector<uint8_t> Block(int32_t major, uint16_t id, const std::vector<uint8_t>& data, uint32_t initLen) {
  TOut o;
  o.B = {'~', 'B', 'K', 0};
  o.U16(id);
  if (major == 3) o.U32(initLen);
  o.U32(static_cast<uint32_t>(data.size()));
  o.Bytes(data);
  return o.B;
}

// Version 4 and later start a chunk with its own length (counting the
// length field); version 3 has no such field.
inline std::vector<uint8_t> Chunk(int32_t major, const std::vector<uint8_t>& fields) {
  if (major == 3) return fields;
  TOut o;
  o.U32(static_cast<uint32_t>(fields.size() + 4));
  o.Bytes(fields);
  return o.B;
}

// Run-length: a count above 128 repeats the next byte count - 128 times,
// otherwise count literal bytes follow. Packets hold whole samples of
// `unit` bytes (readers of 16-bit channels take them sample by sample).
inline std::vector<uint8_t> RunLength(const std::vector<uint8_t>& in, size_t unit = 1) {
  std::vector<uint8_t> out;
  const size_t n = in.size() / unit;
  auto at = [&](size_t k) { return in.data() + k * unit; };
  // Equal samples whose bytes are all alike, from sample k on.
  auto runAt = [&](size_t k) {
    size_t r = 1;
    for (size_t b = 1; b < unit; ++b)
      if (at(k)[b] != at(k)[0]) return r;
    while (k + r < n && std::memcmp(at(k), at(k + r), unit) == 0 && (r + 1) * unit <= 127) ++r;
    return r;
  };
  size_t k = 0;
  while (k < n) {
    const size_t run = runAt(k);
    if (run >= 3) {
      out.push_back(static_cast<uint8_t>(128 + run * unit));
      out.push_back(at(k)[0]);
      k += run;
      continue;
    }
    size_t lit = 1;
    while (k + lit < n && (lit + 1) * unit <= 128 && runAt(k + lit) < 3) ++lit;
    out.push_back(static_cast<uint8_t>(lit * unit));
    out.insert(out.end(), at(k), at(k) + lit * unit);
    k += lit;
  }
  return out;
}

inline std::vector<uint8_t> Deflate(const std::vector<uint8_t>& in) {
  uLongf size = compressBound(static_cast<uLong>(in.size()));
  std::vector<uint8_t> out(size);
  if (compress2(out.data(), &size, in.data(), static_cast<uLong>(in.size()), 9) != Z_OK)
    throw std::runtime_error("deflate failed");
  out.resize(size);
  return out;
}

// A channel block of one plane of width x height bytes (samples of `unit`
// bytes).
inline std::vector<uint8_t> Channel(int32_t major, int32_t compression, bool pad, size_t unit, int32_t width,
                                    int32_t height, const std::vector<uint8_t>& plane, uint16_t dibType,
                                    uint16_t channelType) {
  std::vector<uint8_t> stored;
  size_t unpacked = plane.size();
  if (compression == 0) {
    const size_t row = pad ? (static_cast<size_t>(width) + 3) / 4 * 4 : static_cast<size_t>(width);
    stored.assign(row * static_cast<size_t>(height), 0);
    for (int32_t y = 0; y < height; ++y)
      std::memcpy(stored.data() + row * static_cast<size_t>(y), plane.data() + static_cast<size_t>(width) * y,
                  static_cast<size_t>(width));
    unpacked = stored.size();
  } else if (compression == 1) {
    stored = RunLength(plane, unit);
  } else {
    stored = Deflate(plane);
  }
  TOut f;
  f.U32(static_cast<uint32_t>(stored.size()));
  f.U32(static_cast<uint32_t>(unpacked));
  f.U16(dibType);
  f.U16(channelType);
  std::vector<uint8_t> data = Chunk(major, f.B);
  const uint32_t initLen = static_cast<uint32_t>(data.size());
  data.insert(data.end(), stored.begin(), stored.end());
  return Block(major, kChannelBlock, data, initLen);
}

inline std::vector<uint8_t> Plane(const std::vector<uint8_t>& rgb, size_t pixels, int c) {
  std::vector<uint8_t> p(pixels);
  for (size_t i = 0; i < pixels; ++i) p[i] = rgb[3 * i + static_cast<size_t>(c)];
  return p;
}

// The palette of an 8-bit image and the image as indexes into it.
struct TIndexed {
  std::vector<uint32_t> Colors;  // 0x00RRGGBB
  std::vector<uint8_t> Indexes;
};

inline TIndexed Index(const TPspWriterOptions& o, const std::vector<uint8_t>& rgb, size_t pixels) {
  TIndexed r;
  r.Indexes.resize(pixels);
  if (o.Greyscale) {
    for (uint32_t i = 0; i < 256; ++i) r.Colors.push_back(i * 0x010101u);
    for (size_t i = 0; i < pixels; ++i) r.Indexes[i] = rgb[3 * i];
    return r;
  }
  for (size_t i = 0; i < pixels; ++i) {
    const uint32_t c = (uint32_t{rgb[3 * i]} << 16) | (uint32_t{rgb[3 * i + 1]} << 8) | rgb[3 * i + 2];
    auto it = std::find(r.Colors.begin(), r.Colors.end(), c);
    if (it == r.Colors.end()) {
      if (r.Colors.size() == 256) throw std::invalid_argument("more than 256 colours for an 8-bit PSP file");
      r.Colors.push_back(c);
      it = r.Colors.end() - 1;
    }
    r.Indexes[i] = static_cast<uint8_t>(it - r.Colors.begin());
  }
  return r;
}

// The colour palette block: entries as blue, green, red and a zero byte.
inline std::vector<uint8_t> Palette(int32_t major, const std::vector<uint32_t>& colors) {
  TOut f;
  f.U32(static_cast<uint32_t>(colors.size()));
  std::vector<uint8_t> data = Chunk(major, f.B);
  const uint32_t initLen = static_cast<uint32_t>(data.size());
  for (uint32_t c : colors) {
    data.push_back(static_cast<uint8_t>(c));
    data.push_back(static_cast<uint8_t>(c >> 8));
    data.push_back(static_cast<uint8_t>(c >> 16));
    data.push_back(0);
  }
  return Block(major, kColorBlock, data, initLen);
}

inline void Rect(TOut& o, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  o.I32(left);
  o.I32(top);
  o.I32(right);
  o.I32(bottom);
}

// The channels of one bitmap (colour planes, then the transparency mask).
inline std::vector<uint8_t> Channels(const TPspWriterOptions& o, int32_t width, int32_t height,
                                     const std::vector<uint8_t>& rgb, const std::vector<uint8_t>& alpha,
                                     uint16_t colorDib, uint16_t maskDib, const TIndexed* indexed) {
  const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
  const bool wide = o.BitDepth == 16 || o.BitDepth == 48;
  std::vector<uint8_t> out;
  auto add = [&](const std::vector<uint8_t>& plane, uint16_t dib, uint16_t channel) {
    std::vector<uint8_t> samples;
    for (uint8_t v : plane) samples.insert(samples.end(), wide ? 2 : 1, v);  // v * 257, little-endian
    const std::vector<uint8_t> b = Channel(o.MajorVersion, o.Compression, o.PadUncompressedRows, wide ? 2 : 1,
                                           wide ? 2 * width : width, height, samples, dib, channel);
    out.insert(out.end(), b.begin(), b.end());
  };
  if (indexed != nullptr) {
    add(indexed->Indexes, colorDib, kChannelComposite);
  } else if (o.BitDepth == 16) {
    add(Plane(rgb, pixels, 0), colorDib, kChannelComposite);
  } else {
    add(Plane(rgb, pixels, 0), colorDib, kChannelRed);
    add(Plane(rgb, pixels, 1), colorDib, kChannelGreen);
    add(Plane(rgb, pixels, 2), colorDib, kChannelBlue);
  }
  if (!alpha.empty()) add(alpha, maskDib, kChannelComposite);
  return out;
}

inline std::vector<uint8_t> LayerBlock(const TPspWriterOptions& o, const TPspLayer& l, const TIndexed* indexed) {
  const int32_t major = o.MajorVersion;
  TOut f;
  if (major == 3) {
    std::string name = l.Name;
    name.resize(256, '\0');
    f.B.insert(f.B.end(), name.begin(), name.end());
    f.U8(0);  // normal layer
  } else {
    f.U16(static_cast<uint32_t>(l.Name.size()));
    f.B.insert(f.B.end(), l.Name.begin(), l.Name.end());
    f.U8(1);  // raster layer
  }
  Rect(f, l.Left, l.Top, l.Left + l.Width, l.Top + l.Height);  // image rectangle on the canvas
  Rect(f, 0, 0, l.Width, l.Height);                            // saved rectangle inside it
  f.U8(l.Opacity);
  f.U8(0);  // normal blending
  f.U8(l.Visible ? 1 : 0);
  f.U8(0);  // transparency protected
  f.U8(0);  // link group
  Rect(f, 0, 0, 0, 0);  // mask rectangle
  Rect(f, 0, 0, 0, 0);  // saved mask rectangle
  f.U8(0);              // mask linked
  f.U8(0);              // mask disabled
  f.U8(0);              // invert mask on blend
  f.U16(5);             // blend ranges
  for (int i = 0; i < 5; ++i) {
    f.U32(0xFFFF0000u);  // source range
    f.U32(0xFFFF0000u);  // destination range
  }
  const uint16_t bitmaps = l.Alpha.empty() ? 1 : 2;
  const uint16_t channels = static_cast<uint16_t>((indexed != nullptr ? 1 : 3) + (l.Alpha.empty() ? 0 : 1));
  std::vector<uint8_t> data;
  if (major == 3) {
    f.U16(bitmaps);
    f.U16(channels);
    data = f.B;
  } else {
    data = Chunk(major, f.B);
    if (major > 8) {
      // Newer files put a raster layer extension block before the bitmap chunk.
      const std::vector<uint8_t> extension = Block(major, 0x21, Chunk(major, {0, 0, 0, 0}), 0);
      data.insert(data.end(), extension.begin(), extension.end());
    }
    TOut b;
    b.U16(bitmaps);
    b.U16(channels);
    const std::vector<uint8_t> bitmapChunk = Chunk(major, b.B);
    data.insert(data.end(), bitmapChunk.begin(), bitmapChunk.end());
  }
  const uint32_t initLen = static_cast<uint32_t>(data.size());
  const std::vector<uint8_t> ch = Channels(o, l.Width, l.Height, l.Rgb, l.Alpha, kDibImage, kDibTransMask, indexed);
  data.insert(data.end(), ch.begin(), ch.end());
  return Block(major, kLayerBlock, data, initLen);
}

inline std::vector<uint8_t> CompositeBank(const TPspWriterOptions& o, const TPspComposite& c) {
  const int32_t major = o.MajorVersion;
  TOut bank;
  bank.U32(1);  // one composite image
  std::vector<uint8_t> data = Chunk(major, bank.B);
  TOut a;
  a.I32(c.Width);
  a.I32(c.Height);
  a.U16(static_cast<uint32_t>(o.BitDepth));
  a.U16(static_cast<uint32_t>(o.Compression));
  a.U16(1);          // planes
  a.U32(1u << 24);   // colours
  a.U16(0);          // the composite, not a thumbnail
  std::vector<uint8_t> attr = Block(major, kCompositeAttributesBlock, Chunk(major, a.B), 0);
  TOut im;
  im.U16(c.Alpha.empty() ? 1 : 2);
  im.U16(c.Alpha.empty() ? 3 : 4);
  std::vector<uint8_t> imData = Chunk(major, im.B);
  const std::vector<uint8_t> ch =
      Channels(o, c.Width, c.Height, c.Rgb, c.Alpha, kDibComposite, kDibCompositeTransMask, nullptr);
  imData.insert(imData.end(), ch.begin(), ch.end());
  std::vector<uint8_t> image = Block(major, kCompositeImageBlock, imData, 8);
  data.insert(data.end(), attr.begin(), attr.end());
  data.insert(data.end(), image.begin(), image.end());
  return Block(major, kCompositeBankBlock, data, 8);
}

}  // namespace psp_writer_detail

// A file of a canvas of width x height with the given raster layers (bottom
// first) and, when Composite is not null, a composite image bank holding it.
// The options' Alpha and CompositeBank are not used here.
inline std::vector<uint8_t> WritePspLayers(const TPspWriterOptions& Options, int32_t Width, int32_t Height,
                                           const std::vector<TPspLayer>& Layers,
                                           const TPspComposite* Composite = nullptr) {
  using namespace psp_writer_detail;
  const int32_t major = Options.MajorVersion;
  if (major < 3) throw std::invalid_argument("PSP major version below 3");
  const int32_t depth = Options.BitDepth;
  if (depth != 8 && depth != 24 && depth != 48 && !(depth == 16 && Options.Greyscale))
    throw std::invalid_argument("PSP bit depth 8, 16 (gray), 24 or 48");
  TOut o;
  const char kSignature[] = "Paint Shop Pro Image File\n\x1a";
  o.B.insert(o.B.end(), kSignature, kSignature + 27);
  o.Zeros(5);
  o.U16(static_cast<uint32_t>(major));
  o.U16(0);

  TOut attr;
  attr.I32(Width);
  attr.I32(Height);
  attr.F64(Options.Resolution);
  attr.U8(1);  // resolution per inch
  attr.U16(static_cast<uint32_t>(Options.Compression));
  attr.U16(static_cast<uint32_t>(Options.BitDepth));
  attr.U16(1);  // planes
  attr.U32(Options.BitDepth == 8 ? 256u : (1u << 24));
  attr.U8(Options.Greyscale ? 1 : 0);
  attr.U32(static_cast<uint32_t>(int64_t{Width} * Height * Options.BitDepth / 8));
  attr.I32(0);  // active layer
  attr.U16(static_cast<uint32_t>(Layers.size()));
  if (major >= 4) attr.U32(1);  // raster layers only
  o.Bytes(Block(major, kImageBlock, Chunk(major, attr.B), static_cast<uint32_t>(attr.B.size())));

  // One palette for all layers of an 8-bit image.
  TIndexed palette;
  std::vector<TIndexed> indexed;
  if (Options.BitDepth == 8) {
    std::vector<uint8_t> all;
    for (const TPspLayer& l : Layers) all.insert(all.end(), l.Rgb.begin(), l.Rgb.end());
    palette = Index(Options, all, all.size() / 3);
    size_t at = 0;
    for (const TPspLayer& l : Layers) {
      TIndexed li{palette.Colors, {}};
      const size_t n = l.Rgb.size() / 3;
      li.Indexes.assign(palette.Indexes.begin() + static_cast<std::ptrdiff_t>(at),
                        palette.Indexes.begin() + static_cast<std::ptrdiff_t>(at + n));
      at += n;
      indexed.push_back(std::move(li));
    }
    o.Bytes(Palette(major, palette.Colors));
  }

  if (Composite != nullptr && major >= 4) o.Bytes(CompositeBank(Options, *Composite));

  std::vector<uint8_t> bank;
  for (size_t i = 0; i < Layers.size(); ++i) {
    const std::vector<uint8_t> layer = LayerBlock(Options, Layers[i], indexed.empty() ? nullptr : &indexed[i]);
    bank.insert(bank.end(), layer.begin(), layer.end());
  }
  o.Bytes(Block(major, kLayerStartBlock, bank, 0));
  return o.B;
}

// A single-layer file of Width x Height pixels, Rgb holding red, green and
// blue per pixel, top row first; Options.Alpha adds a transparency mask,
// Options.CompositeBank a composite image bank (major version 4 and later).
inline std::vector<uint8_t> WritePspFile(const TPspWriterOptions& Options, int32_t Width, int32_t Height,
                                         const std::vector<uint8_t>& Rgb) {
  if (Width < 1 || Height < 1 || Rgb.size() != static_cast<size_t>(Width) * static_cast<size_t>(Height) * 3)
    throw std::invalid_argument("PSP image size and pixel bytes disagree");
  TPspLayer layer;
  layer.Name = "Background";
  layer.Width = Width;
  layer.Height = Height;
  layer.Rgb = Rgb;
  layer.Alpha = Options.Alpha;
  TPspComposite composite{Width, Height, Rgb, Options.Alpha};
  return WritePspLayers(Options, Width, Height, {layer},
                        Options.CompositeBank && Options.BitDepth >= 24 ? &composite : nullptr);
}
