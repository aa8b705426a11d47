// Writes layers files for the tests and the fuzz seeds: any version, codec
// -1 (zlib-compressed raw bitmaps) or a file kind such as PNG, and where
// each record and picture sits, so that tests can damage a chosen field.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "imaging/iocomponent/imagingio.h"
#include "imaging/iocomponent/iostartup.h"
#include "imaging/model/imstartup.h"
#include "imaging/model/bitmap/imbitmap.h"

// The format table and codec defaults, started once for the whole program.
inline void StartLayersIO() {
  static const bool started = [] {
    StartupImagingModel();
    StartupImagingIO();
    return true;
  }();
  (void)started;
}

struct TLayerSpec {
  TIMBitmap* Image = nullptr;
  int32_t OffsetX = 0, OffsetY = 0, Opacity = 255;
  int32_t Width = 0, Height = 0;
  uint8_t Visible = 1, BlendOperation = 0, MagnifySource = 1;
  std::string Name;
  std::vector<uint8_t> Extra;
  uint8_t Mask = 0, Selectable = 1, GreyOthers = 0;
};

struct TLayersFixture {
  std::vector<uint8_t> Bytes;
  std::vector<size_t> NameField;      // the name's length field (version 3 on)
  std::vector<size_t> PositionField;  // the image position's low half
  std::vector<size_t> ImageAt;        // the picture (codec -1: its N)
};

template <class T>
inline void PutLe(std::vector<uint8_t>& b, T v) {
  const auto* p = reinterpret_cast<const uint8_t*>(&v);
  b.insert(b.end(), p, p + sizeof(v));
}

inline std::vector<uint8_t> LayerPicture(TIMBitmap& image, int32_t codec) {
  std::vector<uint8_t> out;
  if (codec == -1) {
    std::vector<uint8_t> raw(static_cast<size_t>(image.RawImageSize()));
    image.SaveRawImage(raw.data(), nullptr);
    uLongf packedSize = compressBound(raw.size());
    std::vector<uint8_t> packed(packedSize);
    compress(packed.data(), &packedSize, raw.data(), raw.size());
    PutLe<int32_t>(out, static_cast<int32_t>(packedSize));
    out.insert(out.end(), packed.begin(), packed.begin() + static_cast<ptrdiff_t>(packedSize));
  } else {
    TImagingIO io;
    io.AttachIMBitmap(&image);
    TMemoryStream s;
    io.SaveStreamAs(s, codec);
    out.assign(s.Memory(), s.Memory() + s.GetSize());
  }
  return out;
}

// LayerCount is the number of specs unless Count is given.
inline TLayersFixture WriteLayersFile(int32_t version, int32_t codec, const std::vector<TLayerSpec>& layers,
                                      int32_t count = -1) {
  TLayersFixture f;
  std::vector<uint8_t>& b = f.Bytes;
  static constexpr char kMagic[] = "IMAGINGLAYERS";
  b.assign(kMagic, kMagic + 13);
  PutLe<int32_t>(b, version);
  PutLe<int32_t>(b, codec);
  PutLe<int32_t>(b, count >= 0 ? count : static_cast<int32_t>(layers.size()));
  for (const TLayerSpec& l : layers) {
    PutLe<uint8_t>(b, l.Visible), PutLe<uint8_t>(b, 1);
    PutLe<int32_t>(b, l.Opacity), PutLe<int32_t>(b, l.OffsetX), PutLe<int32_t>(b, l.OffsetY);
    PutLe<uint8_t>(b, 0), PutLe<uint8_t>(b, 0), PutLe<uint8_t>(b, 0);
    PutLe<double>(b, 2.0);
    PutLe<uint8_t>(b, 0);
    if (version >= 3) PutLe<uint8_t>(b, l.MagnifySource);
    PutLe<uint8_t>(b, l.BlendOperation);
    PutLe<int32_t>(b, l.Width), PutLe<int32_t>(b, l.Height);
    if (version >= 3) {
      PutLe<uint8_t>(b, 0), PutLe<uint8_t>(b, 0);
      f.NameField.push_back(b.size());
      PutLe<int32_t>(b, static_cast<int32_t>(l.Name.size()));
      b.insert(b.end(), l.Name.begin(), l.Name.end());
      PutLe<int32_t>(b, static_cast<int32_t>(l.Extra.size()));
      b.insert(b.end(), l.Extra.begin(), l.Extra.end());
      PutLe<uint8_t>(b, l.Mask);
    }
    if (version >= 4) PutLe<uint8_t>(b, l.Selectable);
    if (version >= 6) PutLe<uint8_t>(b, l.GreyOthers);
    f.PositionField.push_back(b.size());
    PutLe<uint32_t>(b, 0), PutLe<uint32_t>(b, 0);
  }
  for (size_t i = 0; i < layers.size(); ++i) {
    const uint32_t at = static_cast<uint32_t>(b.size());
    f.ImageAt.push_back(at);
    std::memcpy(b.data() + f.PositionField[i], &at, 4);
    const std::vector<uint8_t> picture = LayerPicture(*layers[i].Image, codec);
    b.insert(b.end(), picture.begin(), picture.end());
  }
  return f;
}

inline void LoadBytes(TMemoryStream& s, const std::vector<uint8_t>& bytes) {
  s.SetSize(0);
  if (!bytes.empty()) s.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  s.SetPosition(0);
}
