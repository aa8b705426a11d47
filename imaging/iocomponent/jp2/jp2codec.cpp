// The OpenJPEG glue: stream callbacks over our streams, the decoder with
// its colour spaces and sampling, and the encoder with its options.
#include "imaging/iocomponent/jp2/jp2codec.h"

#include <openjpeg.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "imaging/io/common/codec_support.h"
#include "imaging/io/common/ioerrors.h"
#include "imaging/io/common/ioguard.h"
#include "imaging/io/common/iolimits.h"
#include "imaging/io/common/ioprogress.h"
#include "imaging/io/iodefaults.h"
#include "imaging/model/bitmap/imalphafill.h"
#include "imaging/model/colour/impixelconv.h"
#include "imaging/model/core/imparallel.h"
#include "imaging/model/core/imutils.h"

namespace jp2_detail {

struct TCodecDeleter {
  void operator()(opj_codec_t* c) const { opj_destroy_codec(c); }
};
struct TStreamDeleter {
  void operator()(opj_stream_t* s) const { opj_stream_destroy(s); }
};
struct TImageDeleter {
  void operator()(opj_image_t* i) const { opj_image_destroy(i); }
};
using TCodec = std::unique_ptr<opj_codec_t, TCodecDeleter>;
using TOpjStream = std::unique_ptr<opj_stream_t, TStreamDeleter>;
using TImage = std::unique_ptr<opj_image_t, TImageDeleter>;

// Library errors are remembered; the caller turns them into the abort byte.
void OnError(const char*, void* data) { *static_cast<bool*>(data) = true; }
void OnQuiet(const char*, void*) {}

void Handlers(opj_codec_t* codec, bool* failed) {
  opj_set_error_handler(codec, OnError, failed);
  opj_set_warning_handler(codec, OnQuiet, nullptr);
  opj_set_info_handler(codec, OnQuiet, nullptr);
  opj_codec_set_threads(codec, std::min(UsableCores(), 8));
}

// Reading from a buffer.
struct TSource {
  const uint8_t* Data;
  int64_t Size;
  int64_t Pos = 0;
};

OPJ_SIZE_T SourceRead(void* buffer, OPJ_SIZE_T n, void* user) {
  auto* s = static_cast<TSource*>(user);
  const int64_t k = std::min<int64_t>(int64_t(n), s->Size - s->Pos);
  if (k <= 0) return OPJ_SIZE_T(-1);
  std::memcpy(buffer, s->Data + s->Pos, size_t(k));
  s->Pos += k;
  return OPJ_SIZE_T(k);
}
OPJ_OFF_T SourceSkip(OPJ_OFF_T n, void* user) {
  auto* s = static_cast<TSource*>(user);
  const int64_t to = std::clamp<int64_t>(s->Pos + n, 0, s->Size);
  const int64_t moved = to - s->Pos;
  s->Pos = to;
  return moved;
}
OPJ_BOOL SourceSeek(OPJ_OFF_T at, void* user) {
  auto* s = static_cast<TSource*>(user);
  if (at < 0 || at > s->Size) return OPJ_FALSE;
  s->Pos = at;
  return OPJ_TRUE;
}

// Writing to one of our streams.
OPJ_SIZE_T SinkWrite(void* buffer, OPJ_SIZE_T n, void* user) {
  auto* s = static_cast<TStream*>(user);
  const int64_t k = s->Write(buffer, int64_t(n));
  return k == int64_t(n) ? n : OPJ_SIZE_T(-1);
}
OPJ_OFF_T SinkSkip(OPJ_OFF_T n, void* user) {
  auto* s = static_cast<TStream*>(user);
  const int64_t from = s->GetPosition();
  return s->Seek(n, TSeekOrigin::soCurrent) - from;
}
OPJ_BOOL SinkSeek(OPJ_OFF_T at, void* user) {
  auto* s = static_cast<TStream*>(user);
  return s->Seek(at, TSeekOrigin::soBeginning) == at ? OPJ_TRUE : OPJ_FALSE;
}

bool Peek(TStream& s, uint8_t* buf, int64_t n) {
  const int64_t at = s.GetPosition();
  const bool ok = s.Read(buf, n) == n;
  s.SetPosition(at);
  return ok;
}

// The top 8 of a component's bits; signed samples shifted to unsigned.
inline uint8_t To8(int32_t s, const opj_image_comp_t& c) {
  const uint32_t prec = c.prec;
  int64_t v = s;
  if (c.sgnd) v += int64_t(1) << (prec - 1);
  v = std::clamp<int64_t>(v, 0, (int64_t(1) << prec) - 1);
  return prec >= 8 ? uint8_t(v >> (prec - 8)) : uint8_t(v << (8 - prec));
}

struct TYcc {
  int32_t CrR[256], CbB[256], CrG[256], CbG[256];
  TYcc() {
    const float kr = 0.299f, kg = 0.587f, kb = 0.114f;
    const float crToR = 2 - 2 * kr, cbToB = 2 - 2 * kb, crToG = kr * crToR / kg, cbToG = kb * cbToB / kg;
    for (int i = 0; i < 256; ++i) {
      const float d = float(i - 128);
      CrR[i] = int32_t(std::nearbyint(crToR * d));
      CbB[i] = int32_t(std::nearbyint(cbToB * d));
      CrG[i] = -int32_t(std::nearbyint(crToG * d));
      CbG[i] = -int32_t(std::nearbyint(cbToG * d));
    }
  }
};

// The colour space of an image. An unspecified one is gray below 3
// components; from 3 on it is YCbCr when the second and third components
// are sampled more coarsely than the first (colour differences; red, green
// and blue planes are never subsampled), else RGB.
int ColourSpaceOf(const opj_image_t& image) {
  const int space = image.color_space;
  if (space != OPJ_CLRSPC_UNSPECIFIED && space != OPJ_CLRSPC_UNKNOWN) return space;
  if (image.numcomps < 3) return OPJ_CLRSPC_GRAY;
  const opj_image_comp_t* c = image.comps;
  const bool chromaCoarser = c[0].dx == 1 && c[0].dy == 1 && c[1].dx == c[2].dx && c[1].dy == c[2].dy &&
                             (c[1].dx > 1 || c[1].dy > 1);
  return chromaCoarser ? OPJ_CLRSPC_SYCC : OPJ_CLRSPC_SRGB;
}

namespace {

using codec_detail::GetBe32;

// Where the code stream starts: at once in a bare code stream, in the
// contiguous code stream box of a JP2 file; -1 when no box holds one.
int64_t CodeStreamStart(const uint8_t* data, int64_t size) {
  if (size >= 2 && data[0] == 0xFF && data[1] == 0x4F) return 0;
  int64_t at = 0;
  while (size - at >= 8) {
    int64_t length = GetBe32(data + at), header = 8;
    if (length == 1) {
      if (size - at < 16) return -1;
      length = int64_t(uint64_t(GetBe32(data + at + 8)) << 32 | GetBe32(data + at + 12));
      header = 16;
    } else if (length == 0) {
      length = size - at;
    }
    if (std::memcmp(data + at + 4, "jp2c", 4) == 0) return at + header;
    if (length < header || length > size - at) return -1;
    at += length;
  }
  return -1;
}

}  // namespace

int64_t CodeStreamTileCount(const uint8_t* data, int64_t size) {
  const int64_t start = CodeStreamStart(data, size);
  // SOC, then SIZ: marker, length, capabilities, then the reference grid,
  // image offset, tile size and tile offset, four bytes each.
  if (start < 0 || size - start < 40) return -1;
  const uint8_t* siz = data + start + 2;
  if (siz[0] != 0xFF || siz[1] != 0x51) return -1;
  const int64_t xsiz = GetBe32(siz + 6), ysiz = GetBe32(siz + 10);
  const int64_t xtsiz = GetBe32(siz + 22), ytsiz = GetBe32(siz + 26);
  const int64_t xtosiz = GetBe32(siz + 30), ytosiz = GetBe32(siz + 34);
  if (xtsiz == 0 || ytsiz == 0 || xtosiz >= xsiz || ytosiz >= ysiz) return -1;
  return ((xsiz - xtosiz + xtsiz - 1) / xtsiz) * ((ysiz - ytosiz + ytsiz - 1) / ytsiz);
}

// Every packet of a tile (one per quality layer, component and resolution
// level, at the least) takes at least one byte of the tile's data, even when
// it says that nothing changed. A tile holding fewer bytes than that has
// lost its data, and a code stream that cannot give every tile its packets
// cannot produce the picture it declares: the decoder would still set up
// and transform the whole picture from nothing (a 102-byte code stream
// claiming 16384 x 16384 cost gigabytes and half a minute). The check runs
// on the markers before the decoder is given anything; a code stream it
// cannot follow is left to the decoder. Packed packet headers in the main
// header (PPM) are counted with the data of every tile.
void CheckCodeStreamPackets(const uint8_t* data, int64_t size) {
  const int64_t start = CodeStreamStart(data, size);
  const int64_t tiles = CodeStreamTileCount(data, size);
  if (start < 0 || tiles < 1) return;
  int64_t at = start + 2, components = 0, layers = 0, levels = -1, packed = 0;
  // The main header up to the first tile-part.
  while (size - at >= 4 && data[at] == 0xFF && data[at + 1] != 0x90) {
    const int64_t length = int64_t(data[at + 2]) << 8 | data[at + 3];
    if (length < 2 || length > size - at - 2) return;
    const uint8_t* body = data + at + 4;
    if (data[at + 1] == 0x51 && length >= 38) components = int64_t(body[34]) << 8 | body[35];
    if (data[at + 1] == 0x52 && length >= 12) {
      layers = int64_t(body[2]) << 8 | body[3];
      levels = body[5];
    }
    if (data[at + 1] == 0x60) packed += length;
    at += 2 + length;
  }
  if (components < 1 || layers < 1 || levels < 0) return;
  const int64_t packets = layers * components * (levels + 1);
  std::vector<int64_t> bytes(size_t(std::min<int64_t>(tiles, int64_t{1} << 20)), 0);
  if (int64_t(bytes.size()) < tiles) return;
  std::vector<bool> present(bytes.size(), false);
  int64_t total = packed;
  // The tile-parts: SOT, its length, then headers and packets.
  while (size - at >= 12 && data[at] == 0xFF && data[at + 1] == 0x90) {
    const int64_t tile = int64_t(data[at + 4]) << 8 | data[at + 5];
    int64_t length = GetBe32(data + at + 6);
    if (length == 0) length = size - at;  // the last tile-part runs to the end
    if (length < 14 || length > size - at || tile >= tiles) return;
    bytes[size_t(tile)] += length - 12;
    present[size_t(tile)] = true;
    total += length - 12;
    at += length;
  }
  for (int64_t t = 0; t < tiles; ++t)
    if (present[size_t(t)] && bytes[size_t(t)] + packed < packets)
      FailRead(kIOTagTruncated, "tile " + std::to_string(t) + " of the code stream holds " +
                                    std::to_string(bytes[size_t(t)]) + " bytes for its " + std::to_string(packets) +
                                    " packets");
  if (total / packets < tiles)
    FailRead(kIOTagTruncated, "the code stream holds " + std::to_string(total) + " bytes for the " +
                                  std::to_string(tiles * packets) + " packets of its " + std::to_string(tiles) +
                                  " tiles");
}

// The components of one picture agree: colour components of one precision
// and signedness, red, green and blue (or the two colour differences) of one
// sampling, the first component no coarser than the others, an alpha
// component sampled as the first. A damaged code stream whose components
// disagree is no one picture (other decoders give its components as
// separate pictures, or refuse it) and is refused, naming the difference.
void CheckComponentsAgree(const opj_image_t& image, int space, int32_t used, int32_t alphaComp) {
  const opj_image_comp_t* c = image.comps;
  auto disagree = [](const std::string& what) { FailRead("j2k-components", "the components disagree: " + what); };
  auto sampling = [&](int32_t i) { return std::to_string(c[i].dx) + " x " + std::to_string(c[i].dy); };
  for (int32_t i = 1; i < used; ++i) {
    if (c[i].prec != c[0].prec || c[i].sgnd != c[0].sgnd)
      disagree("component " + std::to_string(i) + " has " + std::to_string(c[i].prec) + (c[i].sgnd ? " signed" : "") +
               " bits where component 0 has " + std::to_string(c[0].prec) + (c[0].sgnd ? " signed" : ""));
    // Colour differences share their sampling, which may be coarser than
    // the first component's; colour planes all have the first's.
    const int32_t like = space == OPJ_CLRSPC_SYCC ? 1 : 0;
    if (c[i].dx != c[like].dx || c[i].dy != c[like].dy || c[i].dx < c[0].dx || c[i].dy < c[0].dy)
      disagree("component " + std::to_string(i) + " is sampled " + sampling(i) + " where component " +
               std::to_string(like) + " is " + sampling(like));
  }
  if (alphaComp >= 0 && (c[alphaComp].dx != c[0].dx || c[alphaComp].dy != c[0].dy))
    disagree("the alpha component is sampled " + sampling(alphaComp) + " where component 0 is " + sampling(0));
}

// Past a floor of samples, a code stream holding fewer bytes than one for
// every kJ2kMaxSamplesPerByte samples it declares is refused before the
// decoder sets the picture up: even coded at a ten-thousandth of its raw size
// (far below any quality a viewer would call a picture) a picture takes a
// byte per 10,000 samples; only a picture that is flat throughout goes
// further, and such a picture holds nothing but its size. Below the floor
// (4096 x 4096 samples, some 100 MB of decoding) every code stream is
// decoded, flat or not; above it the decoder's own buffers alone take 4
// bytes a sample (a 104-byte code stream claiming 16384 x 16384 cost 1.9 GB
// and half a minute).
//
// The pixels of the picture are held to the same rule: components sampled
// coarsely (one sample for every 155 rows, say) have few samples, but the
// picture is made at the full size of the grid, every pixel of it looked up
// and converted (a 102-byte code stream whose one component had 1.7 million
// samples on a 16384 x 16384 grid cost 800 MB and two seconds).
constexpr int64_t kJ2kMaxSamplesPerByte = int64_t{1} << 16;
constexpr int64_t kJ2kRatioFloorSamples = int64_t{1} << 24;

void CheckSamplesFromData(const opj_image_t& image, int64_t codeStreamBytes) {
  int64_t samples = 0;
  for (uint32_t i = 0; i < image.numcomps; ++i) samples += int64_t(image.comps[i].w) * image.comps[i].h;
  auto check = [&](int64_t count, const char* what) {
    if (count > kJ2kRatioFloorSamples && count / kJ2kMaxSamplesPerByte > codeStreamBytes)
      FailRead(kIOTagRatio, "the code stream holds " + std::to_string(codeStreamBytes) + " bytes for " +
                                std::to_string(count) + " " + what);
  };
  check(samples, "samples");
  check((int64_t(image.x1) - image.x0) * (int64_t(image.y1) - image.y0), "pixels");
}

}  // namespace jp2_detail

using namespace jp2_detail;

bool IsJp2File(TStream& Stream) {
  static const uint8_t kSig[12] = {0, 0, 0, 12, 0x6A, 0x50, 0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A};
  uint8_t b[12];
  return Peek(Stream, b, 12) && std::memcmp(b, kSig, 12) == 0;
}

bool IsJ2kCodeStream(TStream& Stream) {
  uint8_t b[4];
  return Peek(Stream, b, 4) && b[0] == 0xFF && b[1] == 0x4F && b[2] == 0xFF && b[3] == 0x51;
}

void ReadJ2k(TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params, ProgressRecord& Progress, bool ParamsOnly) {
  GuardReader(Progress, [&] {
    const bool jp2 = IsJp2File(Stream);
    if (!jp2 && !IsJ2kCodeStream(Stream)) FailRead("bad-magic");
    std::vector<uint8_t> data;
    {
      const int64_t left = Stream.GetSize() - Stream.GetPosition();
      if (left <= 0) FailRead(kIOTagTruncated);
      data = ZeroBuffer(left);
      if (Stream.Read(data.data(), left) != left) FailRead(kIOTagTruncated);
    }
    // Every tile takes at least a tile-part header and its start of data
    // (14 bytes): a code stream claiming many more tiles than its bytes
    // could hold is refused before the decoder sets up each of them.
    if (CodeStreamTileCount(data.data(), int64_t(data.size())) > int64_t(data.size()) / 14)
      FailRead(kIOTagTruncated);
    if (!ParamsOnly) CheckCodeStreamPackets(data.data(), int64_t(data.size()));
    TSource source{data.data(), int64_t(data.size())};
    TOpjStream stream(opj_stream_create(1 << 16, OPJ_TRUE));
    if (!stream) FailRead(kIOTagAlloc);
    opj_stream_set_user_data(stream.get(), &source, nullptr);
    opj_stream_set_user_data_length(stream.get(), OPJ_UINT64(source.Size));
    opj_stream_set_read_function(stream.get(), SourceRead);
    opj_stream_set_skip_function(stream.get(), SourceSkip);
    opj_stream_set_seek_function(stream.get(), SourceSeek);
    TCodec codec(opj_create_decompress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K));
    bool failed = false;
    Handlers(codec.get(), &failed);
    opj_dparameters_t dp;
    opj_set_default_decoder_parameters(&dp);
    if (!opj_setup_decoder(codec.get(), &dp)) FailRead("j2k-error");
    opj_image_t* raw = nullptr;
    if (!opj_read_header(stream.get(), codec.get(), &raw) || raw == nullptr) FailRead("j2k-error");
    TImage image(raw);
    const int64_t w = int64_t(image->x1) - image->x0, h = int64_t(image->y1) - image->y0;
    CheckImageHeader(w, h, 8, 0);
    if (image->numcomps < 1) FailRead("j2k-components");
    // The JP2 colour box reaches the image only with the decoding: the
    // header gives a first answer that the decoded image settles.
    int space = 0;
    bool gray = false;
    int32_t used = 0;
    auto settle = [&] {
      space = ColourSpaceOf(*image);
      gray = space == OPJ_CLRSPC_GRAY;
      if (!gray && space != OPJ_CLRSPC_SRGB && space != OPJ_CLRSPC_SYCC) FailRead("colour-space");
      if (!gray && image->numcomps < 3) FailRead("j2k-components");
      used = gray ? 1 : 3;
      for (int32_t c = 0; c < used; ++c) {
        const opj_image_comp_t& comp = image->comps[c];
        if (comp.prec < 1 || comp.prec > 31 || comp.dx < 1 || comp.dy < 1) FailRead("j2k-components");
      }
      CheckComponentsAgree(*image, space, used, -1);
      Params.BitsPerSample = int32_t(image->comps[0].prec);
      Params.SamplesPerPixel = used;
    };
    settle();
    Params.SetDpiX(DefaultDpiX);
    Params.SetDpiY(DefaultDpiY);
    Params.FreePalette();
    Params.Width = int32_t(w);
    Params.Height = int32_t(h);
    if (ParamsOnly) return;
    const int64_t codeStreamStart = std::max<int64_t>(CodeStreamStart(data.data(), int64_t(data.size())), 0);
    CheckSamplesFromData(*image, int64_t(data.size()) - codeStreamStart);
    if (!opj_decode(codec.get(), stream.get(), image.get()) || !opj_end_decompress(codec.get(), stream.get()) ||
        failed)
      FailRead("j2k-error");
    settle();
    // The alpha component: the one the file marks as opacity, else a single
    // component after the colour ones.
    int32_t alphaComp = -1;
    for (int32_t c = used; c < int32_t(image->numcomps) && alphaComp < 0; ++c)
      if (image->comps[c].alpha != 0) alphaComp = c;
    if (alphaComp < 0 && int32_t(image->numcomps) == used + 1) alphaComp = used;
    CheckComponentsAgree(*image, space, used, alphaComp);
    // Component data checked before use: present and as large as stated.
    for (int32_t c = 0; c < std::max(used, alphaComp + 1); ++c) {
      if (c >= used && c != alphaComp) continue;
      const opj_image_comp_t& comp = image->comps[c];
      if (comp.data == nullptr || comp.w < 1 || comp.h < 1 || comp.dx < 1 || comp.dy < 1 || comp.prec < 1 ||
          comp.prec > 31)
        FailRead("j2k-components");
    }
    const bool mono = gray && image->comps[0].prec == 1 && alphaComp < 0;
    if (!Bitmap.AllocateImage(int32_t(w), int32_t(h), mono ? im1g : im24RGB)) FailRead(kIOTagAlloc);
    TIMBitmap* alpha = alphaComp >= 0 ? Bitmap.GetAlphaBitmap() : nullptr;
    // The sample of component `comp` that covers pixel (x, y).
    auto sample = [&](const opj_image_comp_t& comp, int64_t x, int64_t y) {
      int64_t cx = (int64_t(image->x0) + x) / comp.dx - comp.x0;
      int64_t cy = (int64_t(image->y0) + y) / comp.dy - comp.y0;
      if (cx < 0 || cx >= comp.w) cx = 0;
      if (cy < 0 || cy >= comp.h) cy = 0;
      return To8(comp.data[cy * comp.w + cx], comp);
    };
    static const TYcc ycc;
    ProgressStart(Progress, h);
    uint8_t v[3];
    for (int64_t y = 0; y < h; ++y) {
      CheckAborting(Progress);
      uint8_t* row = Bitmap.RowPointer(int32_t(y));
      if (mono) std::memset(row, 0, size_t(Bitmap.RowLength()));
      uint8_t* alphaRow = alpha != nullptr ? alpha->RowPointer(int32_t(y)) : nullptr;
      for (int64_t x = 0; x < w; ++x) {
        for (int32_t c = 0; c < used; ++c) v[c] = sample(image->comps[c], x, y);
        if (alphaRow != nullptr) alphaRow[x] = sample(image->comps[alphaComp], x, y);
        if (mono) {
          if (v[0] != 0) row[x >> 3] |= uint8_t(0x80 >> (x & 7));
        } else if (gray) {
          row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = v[0];
        } else if (space == OPJ_CLRSPC_SYCC) {
          const int32_t Y = v[0], cb = v[1], cr = v[2];
          row[3 * x + 2] = uint8_t(std::clamp(Y + ycc.CrR[cr], 0, 255));
          row[3 * x + 1] = uint8_t(std::clamp(Y + ycc.CbG[cb] + ycc.CrG[cr], 0, 255));
          row[3 * x] = uint8_t(std::clamp(Y + ycc.CbB[cb], 0, 255));
        } else {
          row[3 * x + 2] = v[0];
          row[3 * x + 1] = v[1];
          row[3 * x] = v[2];
        }
      }
      ProgressRow(Progress, y);
    }
    AlphaChannelFilled(Bitmap);
  });
}

std::string J2kOptionsText(const TIOParamsVals& Params) {
  std::string text = "rate=" + FloatToStrDot(Params.J2kRate);
  if (Params.J2kProgressionOrder == 0) text += " prg=lrcp";
  if (Params.J2kProgressionOrder == 1) text += " prg=rlcp";
  return text;
}

void WriteJ2k(TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params, ProgressRecord& Progress, int32_t FormatId) {
  GuardReader(Progress, [&] {
    const int32_t w = Bitmap.Width(), h = Bitmap.Height();
    if (Bitmap.IsEmpty()) FailRead(kIOTagBadSize);
    if (Bitmap.CurrentPixelFormat() == im1g) {
      Params.BitsPerSample = 1;
      Params.J2kColorSpace = 0;
    }
    const int32_t bits = std::clamp(Params.BitsPerSample, 1, 16);
    const uint32_t maxVal = (1u << bits) - 1;
    const bool gray = Params.J2kColorSpace == 0;
    if (!gray && Params.J2kColorSpace != 1 && Params.J2kColorSpace != 2) return;
    // Other formats are read through an im24RGB copy.
    std::unique_ptr<TIMBitmap> copy;
    TIMBitmap* src = &Bitmap;
    const TIMPixelFormatKind f = Bitmap.CurrentPixelFormat();
    if (f != im24RGB && f != im1g) {
      copy = std::make_unique<TIMBitmap>();
      copy->AssignFrom(Bitmap);
      copy->ChangePixelFormat(im24RGB);
      src = copy.get();
    }
    // Alpha goes with gray and colour alike (not with 1-bit samples, which
    // would keep only its top bit).
    TIMBitmap* alpha = Bitmap.HasAlphaBitmap() && (!gray || bits >= 8) ? Bitmap.GetAlphaBitmap() : nullptr;
    if (alpha != nullptr) {
      alpha->RecheckFull();
      if (alpha->AllSet) alpha = nullptr;
    }
    // Gray or colour components, then the alpha component when there is one.
    const int32_t colourComps = gray ? 1 : 3;
    const int32_t comps = colourComps + (alpha != nullptr ? 1 : 0);
    std::vector<opj_image_cmptparm_t> cp(static_cast<size_t>(comps));
    for (auto& c : cp) {
      std::memset(&c, 0, sizeof(c));
      c.dx = c.dy = 1;
      c.w = uint32_t(w);
      c.h = uint32_t(h);
      c.prec = uint32_t(bits);
      c.sgnd = 0;
    }
    TImage image(opj_image_create(uint32_t(comps), cp.data(), gray ? OPJ_CLRSPC_GRAY : OPJ_CLRSPC_SRGB));
    if (!image) FailRead(kIOTagAlloc);
    image->x0 = image->y0 = 0;
    image->x1 = uint32_t(w);
    image->y1 = uint32_t(h);
    if (alpha != nullptr) image->comps[colourComps].alpha = 1;
    auto scale = [&](uint32_t byte) { return int32_t(std::trunc(double(byte) / 255.0 * maxVal)); };
    ProgressStart(Progress, h);
    for (int32_t y = 0; y < h; ++y) {
      CheckAborting(Progress);
      const uint8_t* row = src->RowPointer(y);
      for (int32_t x = 0; x < w; ++x) {
        const size_t i = size_t(y) * size_t(w) + size_t(x);
        if (src->CurrentPixelFormat() == im1g) {
          const int32_t bit = (row[x >> 3] >> (7 - (x & 7))) & 1;
          image->comps[0].data[i] = bit;
        } else if (gray) {
          image->comps[0].data[i] = scale(uint32_t(GrayOfRGB(row[3 * x + 2], row[3 * x + 1], row[3 * x])));
        } else {
          image->comps[0].data[i] = scale(row[3 * x + 2]);
          image->comps[1].data[i] = scale(row[3 * x + 1]);
          image->comps[2].data[i] = scale(row[3 * x]);
        }
        if (alpha != nullptr) image->comps[colourComps].data[i] = scale(alpha->RowPointer(y)[x]);
      }
      ProgressRow(Progress, y);
    }
    opj_cparameters_t p;
    opj_set_default_encoder_parameters(&p);
    p.tcp_numlayers = 1;
    p.cp_disto_alloc = 1;
    const double rate = Params.J2kRate;
    p.tcp_rates[0] = (rate > 0 && rate < 1) ? float(1.0 / rate) : 0.0f;  // 0: lossless
    p.prog_order = Params.J2kProgressionOrder == 1 ? OPJ_RLCP : OPJ_LRCP;
    p.irreversible = 0;
    p.cblockw_init = p.cblockh_init = 64;
    // Six resolutions, fewer when the image is too small for them.
    int32_t levels = 6;
    while (levels > 1 && ((w >> (levels - 1)) < 1 || (h >> (levels - 1)) < 1)) --levels;
    p.numresolution = levels;
    p.tcp_mct = comps >= 3 ? 1 : 0;
    TCodec codec(opj_create_compress(FormatId == 0 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K));
    bool failed = false;
    Handlers(codec.get(), &failed);
    if (!opj_setup_encoder(codec.get(), &p, image.get())) FailRead("j2k-error");
    TOpjStream stream(opj_stream_create(1 << 16, OPJ_FALSE));
    if (!stream) FailRead(kIOTagAlloc);
    opj_stream_set_user_data(stream.get(), &Stream, nullptr);
    opj_stream_set_write_function(stream.get(), SinkWrite);
    opj_stream_set_skip_function(stream.get(), SinkSkip);
    opj_stream_set_seek_function(stream.get(), SinkSeek);
    if (!opj_start_compress(codec.get(), image.get(), stream.get()) || !opj_encode(codec.get(), stream.get()) ||
        !opj_end_compress(codec.get(), stream.get()) || failed)
      FailRead("j2k-error");
  });
}
