// Builds small DICOM files and lossless JPEG fragments for the tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dicom_test {

using Buf = std::vector<uint8_t>;

struct Writer {
  Buf Out;
  bool BigEndian = false;  // of the data set (group 0002 stays little endian)
  bool Implicit = false;

  void Put(uint64_t v, int n, bool big) {
    for (int i = 0; i < n; ++i) Out.push_back(uint8_t(v >> (8 * (big ? n - 1 - i : i))));
  }
  void Element(uint16_t group, uint16_t element, const std::string& vr, const Buf& value) {
    const bool big = BigEndian && group != 2;
    Put(group, 2, big);
    Put(element, 2, big);
    Buf v = value;
    if (v.size() % 2) v.push_back(vr == "UI" || vr == "OB" ? 0 : ' ');
    if (Implicit && group != 2) {
      Put(v.size(), 4, big);
    } else {
      Out.push_back(uint8_t(vr[0]));
      Out.push_back(uint8_t(vr[1]));
      if (vr == "OB" || vr == "OW" || vr == "UN" || vr == "SQ" || vr == "UT") {
        Put(0, 2, big);
        Put(v.size(), 4, big);
      } else {
        Put(v.size(), 2, big);
      }
    }
    Out.insert(Out.end(), v.begin(), v.end());
  }
  void Text(uint16_t g, uint16_t e, const std::string& vr, const std::string& s) {
    Element(g, e, vr, Buf(s.begin(), s.end()));
  }
  void U16(uint16_t g, uint16_t e, uint16_t v) {
    Buf b;
    const bool big = BigEndian && g != 2;
    b.push_back(uint8_t(big ? v >> 8 : v));
    b.push_back(uint8_t(big ? v : v >> 8));
    Element(g, e, "US", b);
  }
};

struct Spec {
  std::string Syntax = "1.2.840.10008.1.2.1";
  bool Preamble = true;
  int Rows = 4, Columns = 5, Samples = 1, BitsAllocated = 16, BitsStored = 12, Planar = 0;
  std::string Photometric = "MONOCHROME2";
  std::string Frames;  // empty: none
  std::string Center, Width, Intercept, Slope;
  bool PixelRepresentationSigned = false;
};

// A file whose pixel data element holds `pixels` (native) or, when
// `fragments` is not empty, the encapsulated items (offset table first).
inline Buf DicomFile(const Spec& s, const Buf& pixels, const std::vector<Buf>& fragments = {},
                     bool offsetTable = true) {
  Writer w;
  if (s.Preamble) {
    w.Out.assign(128, 0);
    w.Out.insert(w.Out.end(), {'D', 'I', 'C', 'M'});
  }
  w.Text(0x0002, 0x0010, "UI", s.Syntax);
  w.BigEndian = s.Syntax == "1.2.840.10008.1.2.2";
  w.Implicit = s.Syntax == "1.2.840.10008.1.2";
  w.Text(0x0010, 0x0010, "PN", "Doe^John");
  w.U16(0x0028, 0x0002, uint16_t(s.Samples));
  w.Text(0x0028, 0x0004, "CS", s.Photometric);
  if (s.Samples == 3) w.U16(0x0028, 0x0006, uint16_t(s.Planar));
  if (!s.Frames.empty()) w.Text(0x0028, 0x0008, "IS", s.Frames);
  w.U16(0x0028, 0x0010, uint16_t(s.Rows));
  w.U16(0x0028, 0x0011, uint16_t(s.Columns));
  w.U16(0x0028, 0x0100, uint16_t(s.BitsAllocated));
  w.U16(0x0028, 0x0101, uint16_t(s.BitsStored));
  w.U16(0x0028, 0x0103, s.PixelRepresentationSigned ? 1 : 0);
  if (!s.Center.empty()) w.Text(0x0028, 0x1050, "DS", s.Center);
  if (!s.Width.empty()) w.Text(0x0028, 0x1051, "DS", s.Width);
  if (!s.Intercept.empty()) w.Text(0x0028, 0x1052, "DS", s.Intercept);
  if (!s.Slope.empty()) w.Text(0x0028, 0x1053, "DS", s.Slope);
  if (fragments.empty()) {
    w.Element(0x7FE0, 0x0010, s.BitsAllocated > 8 ? "OW" : "OB", pixels);
    return w.Out;
  }
  const bool big = w.BigEndian;
  w.Put(0x7FE0, 2, big);
  w.Put(0x0010, 2, big);
  w.Out.insert(w.Out.end(), {'O', 'B', 0, 0});
  w.Put(0xFFFFFFFFu, 4, false);
  auto item = [&](const Buf& b) {
    w.Put(0xFFFE, 2, false);
    w.Put(0xE000, 2, false);
    w.Put(b.size(), 4, false);
    w.Out.insert(w.Out.end(), b.begin(), b.end());
  };
  Buf table;
  if (offsetTable) {
    uint32_t at = 0;
    for (const Buf& f : fragments) {
      for (int i = 0; i < 4; ++i) table.push_back(uint8_t(at >> (8 * i)));
      at += uint32_t(f.size() + 8);
    }
  }
  item(table);
  for (Buf f : fragments) {
    if (f.size() % 2) f.push_back(0);
    item(f);
  }
  w.Put(0xFFFE, 2, false);
  w.Put(0xE0DD, 2, false);
  w.Put(0, 4, false);
  return w.Out;
}

// A lossless JPEG (SOF3) encoder: one Huffman table of 5-bit codes for the
// difference categories 0..16, the given predictor, point transform 0, an
// optional restart interval. Samples interleaved, line after line.
inline Buf EncodeLossless(const std::vector<uint16_t>& samples, int width, int height, int components,
                          int precision, int predictor, int restartInterval = 0) {
  Buf out = {0xFF, 0xD8};
  auto seg = [&](uint8_t code, const Buf& body) {
    out.push_back(0xFF);
    out.push_back(code);
    out.push_back(uint8_t((body.size() + 2) >> 8));
    out.push_back(uint8_t(body.size() + 2));
    out.insert(out.end(), body.begin(), body.end());
  };
  Buf sof = {uint8_t(precision), uint8_t(height >> 8), uint8_t(height), uint8_t(width >> 8), uint8_t(width),
             uint8_t(components)};
  for (int c = 0; c < components; ++c) sof.insert(sof.end(), {uint8_t(c + 1), 0x11, 0});
  seg(0xC3, sof);
  Buf dht = {0x00};
  for (int len = 1; len <= 16; ++len) dht.push_back(len == 5 ? 17 : 0);
  for (int s = 0; s <= 16; ++s) dht.push_back(uint8_t(s));
  seg(0xC4, dht);
  if (restartInterval > 0) seg(0xDD, {uint8_t(restartInterval >> 8), uint8_t(restartInterval)});
  Buf sos = {uint8_t(components)};
  for (int c = 0; c < components; ++c) sos.insert(sos.end(), {uint8_t(c + 1), 0x00});
  sos.insert(sos.end(), {uint8_t(predictor), 0, 0});
  seg(0xDA, sos);
  uint32_t acc = 0;
  int nbits = 0;
  auto flushByte = [&](uint8_t b) {
    out.push_back(b);
    if (b == 0xFF) out.push_back(0);
  };
  auto bits = [&](uint32_t v, int n) {
    for (int i = n - 1; i >= 0; --i) {
      acc = (acc << 1) | ((v >> i) & 1);
      if (++nbits == 8) {
        flushByte(uint8_t(acc));
        acc = 0;
        nbits = 0;
      }
    }
  };
  auto pad = [&] {
    while (nbits != 0) bits(1, 1);
  };
  const uint32_t mask = precision <= 8 ? 0xFF : 0xFFFF;
  const int64_t rowLen = int64_t(width) * components;
  int since = 0, rst = 0;
  bool fresh = true;
  int freshRow = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      if (restartInterval > 0 && since == restartInterval) {
        pad();
        out.push_back(0xFF);
        out.push_back(uint8_t(0xD0 + (rst++ & 7)));
        since = 0;
        fresh = true;
        freshRow = y;
      }
      for (int c = 0; c < components; ++c) {
        const int64_t i = y * rowLen + int64_t(x) * components + c;
        int pred;
        if (fresh && x == 0) {
          pred = 1 << (precision - 1);
        } else if (y == freshRow) {
          pred = samples[size_t(i - components)];
        } else if (x == 0) {
          pred = samples[size_t(i - rowLen)];
        } else {
          const int ra = samples[size_t(i - components)], rb = samples[size_t(i - rowLen)],
                    rc = samples[size_t(i - rowLen - components)];
          switch (predictor) {
            case 1: pred = ra; break;
            case 2: pred = rb; break;
            case 3: pred = rc; break;
            case 4: pred = ra + rb - rc; break;
            case 5: pred = ra + ((rb - rc) >> 1); break;
            case 6: pred = rb + ((ra - rc) >> 1); break;
            default: pred = (ra + rb) >> 1; break;
          }
        }
        int32_t d = int32_t((uint32_t(samples[size_t(i)]) - uint32_t(pred)) & mask);
        if (precision > 8) {
          if (d > 32768) d -= 65536;
        } else if (d > 128) {
          d -= 256;
        }
        if (d == 32768) {
          bits(16, 5);
          continue;
        }
        int ssss = 0;
        for (int a = d < 0 ? -d : d; a > 0; a >>= 1) ++ssss;
        bits(uint32_t(ssss), 5);
        if (ssss > 0) bits(uint32_t(d > 0 ? d : d - 1) & ((1u << ssss) - 1), ssss);
      }
      fresh = false;
      ++since;
    }
  pad();
  out.push_back(0xFF);
  out.push_back(0xD9);
  return out;
}

}  // namespace dicom_test
