// PNM tokens, content test and reader.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <vector>

#include "imaging/io/common/codec_support.h"
#include "imaging/io/common/iocursor.h"
#include "imaging/io/common/ioguard.h"
#include "imaging/io/common/iolimits.h"
#include "imaging/io/iodefaults.h"
#include "imaging/io/pnm/pnmfilt.h"
#include "imaging/model/bitmap/imalphafill.h"
#include "imaging/model/colour/imcolorreduce.h"
#include "imaging/io/bmp/imdibexchange.h"
#include "imaging/model/core/imutils.h"

using namespace codec_detail;

namespace {

// Bytes the content test looks at: a header, with comments, fits easily.
constexpr int64_t kPnmTestBytes = 64 * 1024;
// Longest comment line kept; the rest of a longer line is skipped.
constexpr size_t kMaxCommentLength = 4096;

// Byte-wise reading through a buffer over the cursor (header tokens and
// text samples come one byte at a time); binary rows read in zero-padding
// mode, so a short file keeps what it has and the rest of the picture stays
// black. Sync puts the stream at the logical position.
class TPnmSource {
 public:
  explicit TPnmSource(TStream& s, int64_t limit = -1) : cur_(s, limit) { cur_.ZeroPadding = true; }

  int Get() {
    if (i_ == n_ && !Fill()) return -1;
    return buf_[i_++];
  }
  bool AtEnd() {
    if (i_ < n_) return false;
    return !Fill();
  }
  // Reads `count` bytes, zero-filling what the data lack.
  void ReadBlock(uint8_t* dst, int64_t count) {
    const int64_t fromBuffer = std::min<int64_t>(count, n_ - i_);
    std::memcpy(dst, buf_ + i_, static_cast<size_t>(fromBuffer));
    i_ += fromBuffer;
    if (fromBuffer == count) return;
    i_ = n_ = 0;
    cur_.Read(dst + fromBuffer, count - fromBuffer);
  }
  // Bytes left from the logical position on.
  int64_t Remaining() { return cur_.Remaining() + (n_ - i_); }
  // The stream goes to the logical position and the buffer starts afresh
  // from there.
  void Sync() {
    cur_.Seek(cur_.Position() - (n_ - i_));
    i_ = n_ = 0;
  }

 private:
  bool Fill() {
    i_ = 0;
    n_ = std::min<int64_t>(cur_.Remaining(), sizeof(buf_));
    cur_.Read(buf_, n_);
    return n_ > 0;
  }

  TIOStreamCursor cur_;
  uint8_t buf_[4096];
  int64_t i_ = 0;
  int64_t n_ = 0;
};

bool IsAlnum(int c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

void NextToken(TPnmSource& src, std::string& text) {
  text.clear();
  int c;
  do {
    c = src.Get();
    if (c < 0) return;
  } while (!IsAlnum(c) && c != '#');
  if (c == '#') {
    std::string line;
    while ((c = src.Get()) >= 0 && c != '\n' && c != '\r')
      if (line.size() < kMaxCommentLength) line.push_back(static_cast<char>(c));
    size_t b = 0, e = line.size();
    while (b < e && static_cast<uint8_t>(line[b]) <= ' ') ++b;
    while (e > b && static_cast<uint8_t>(line[e - 1]) <= ' ') --e;
    text = "#" + line.substr(b, e - b);
    return;
  }
  do {
    if (text.size() <= kPnmMaxDigits) text.push_back(static_cast<char>(c));
    c = src.Get();
  } while (c >= 0 && IsAlnum(c));
}

bool IsComment(const std::string& t) { return !t.empty() && t[0] == '#'; }

// The header: magic, width, height and maximum (1 for P1 and P4); comments
// met on the way go to `comments` when given.
struct TPnmHeader {
  std::string Magic;
  int64_t Width = -1;
  int64_t Height = -1;
  int64_t Maximum = -1;
  int64_t Depth = -1;  // samples per pixel of a PAM (P7) file
  bool Bitmap() const { return Magic == "P1" || Magic == "P4"; }
};

// The keyword header of a PAM file after its magic, up to ENDHDR: WIDTH,
// HEIGHT, DEPTH and MAXVAL each followed by a number (the tuple type is not
// needed: the depth says gray, gray and alpha, colour, or colour and alpha).
void ReadPamHeader(TPnmSource& src, TPnmHeader& h, TStringList* comments) {
  std::string t;
  int64_t* pending = nullptr;
  for (;;) {
    NextToken(src, t);
    if (t.empty() || t == "ENDHDR") return;
    if (IsComment(t)) {
      if (comments != nullptr) comments->Add(t.substr(1));
    } else if (pending != nullptr) {
      *pending = PnmTokenValue(t);
      pending = nullptr;
    } else if (t == "WIDTH") {
      pending = &h.Width;
    } else if (t == "HEIGHT") {
      pending = &h.Height;
    } else if (t == "DEPTH") {
      pending = &h.Depth;
    } else if (t == "MAXVAL") {
      pending = &h.Maximum;
    }
  }
}

void ReadHeader(TPnmSource& src, TPnmHeader& h, TStringList* comments) {
  std::string t;
  int field = 0;
  while (!src.AtEnd()) {
    NextToken(src, t);
    if (t.empty()) break;
    if (IsComment(t)) {
      if (comments != nullptr) comments->Add(t.substr(1));
      continue;
    }
    if (field == 0) {
      h.Magic = t;
      if (h.Bitmap()) h.Maximum = 1;
      if (h.Magic == "P7") {
        ReadPamHeader(src, h, comments);
        return;
      }
    } else if (field == 1) {
      h.Width = PnmTokenValue(t);
    } else if (field == 2) {
      h.Height = PnmTokenValue(t);
      if (h.Bitmap()) return;
    } else {
      h.Maximum = PnmTokenValue(t);
      return;
    }
    ++field;
  }
}

// Sample value from text: comment tokens count as 0, values above the
// maximum are held at it.
int64_t TextSample(TPnmSource& src, int64_t maximum) {
  std::string t;
  NextToken(src, t);
  if (IsComment(t)) return 0;
  const int64_t v = PnmTokenValue(t);
  return std::clamp<int64_t>(v, 0, maximum);
}

uint8_t Scale(int64_t v, int64_t maximum) {
  v = std::clamp<int64_t>(v, 0, maximum);
  return static_cast<uint8_t>(v * 255 / maximum);
}

class TRowCounter {
 public:
  explicit TRowCounter(ProgressRecord& p) : p_(p) { p_.Value = 0; }
  void RowDone() {
    ++p_.Value;
    if (p_.OnProgress) p_.Report(p_.Value);
  }

 private:
  ProgressRecord& p_;
};

}  // namespace

int64_t PnmTokenValue(const std::string& Text) {
  if (Text.empty() || Text.size() > kPnmMaxDigits) return -1;
  int64_t v = 0;
  for (char c : Text) {
    if (c < '0' || c > '9') return -1;
    v = v * 10 + (c - '0');
    if (v > INT32_MAX) return -1;
  }
  return v;
}

void ReadPnmToken(TStream& Stream, std::string& Text) {
  TPnmSource src(Stream);
  NextToken(src, Text);
  src.Sync();
}

bool IsPnmStream(TStream& Stream) {
  const int64_t start = Stream.GetPosition();
  TPnmSource src(Stream, kPnmTestBytes);
  std::string t;
  std::string magic;
  int64_t width = -1, height = -1;
  int field = 0;
  // Up to 501 tokens besides comments; the byte limit bounds the comments.
  for (int i = 0; i < 501;) {
    NextToken(src, t);
    if (t.empty()) break;
    if (IsComment(t)) continue;
    ++i;
    if (field == 0) {
      magic = t;
      if (magic == "P7") {
        TPnmHeader h;
        ReadPamHeader(src, h, nullptr);
        width = h.Width;
        height = h.Height;
        field = 2;
        break;
      }
      if (magic.size() != 2 || magic[0] != 'P' || magic[1] < '1' || magic[1] > '6') break;
    } else if (field == 1) {
      width = PnmTokenValue(t);
    } else if (field == 2) {
      height = PnmTokenValue(t);
      if (magic == "P1" || magic == "P4") break;
    } else {
      break;
    }
    ++field;
  }
  Stream.SetPosition(start);
  return field >= 2 && width > 0 && height > 0;
}

namespace {

void ReadPnmBody(TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params, bool ParamsOnly,
                 ProgressRecord& Progress) {
  Params.PxmComments.Clear();
  TPnmSource src(Stream);
  TPnmHeader h;
  ReadHeader(src, h, &Params.PxmComments);
  src.Sync();
  if (h.Width <= 0 || h.Height <= 0) FailRead(kIOTagBadSize);
  Params.FreePalette();
  const int32_t width = static_cast<int32_t>(h.Width);
  const int32_t height = static_cast<int32_t>(h.Height);
  Params.Width = width;
  Params.Height = height;
  Params.SetDpiX(DefaultDpiX);
  Params.SetDpiY(DefaultDpiY);
  Progress.Step = 100.0 / height;
  const char kind = h.Magic.size() == 2 && h.Magic[0] == 'P' ? h.Magic[1] : '?';
  // A maximum of 0 or less, or one past 16 bits, describes no samples.
  if (kind < '1' || kind > '7') FailRead("bad-magic");
  if (kind == '7' && (h.Depth < 1 || h.Depth > 4)) FailRead("bad-depth");
  if (h.Maximum <= 0 || h.Maximum > 65535) FailRead("bad-maximum");
  const bool wide = h.Maximum > 255;
  TIMPixelFormatKind format = im24RGB;
  switch (kind) {
    case '1': case '4':
      Params.BitsPerSample = 1;
      Params.SamplesPerPixel = 1;
      format = im1g;
      break;
    case '2': case '5':
      Params.BitsPerSample = 8;
      Params.SamplesPerPixel = 1;
      break;
    case '3':
      Params.BitsPerSample = 8;
      Params.SamplesPerPixel = 3;
      break;
    case '7':
      Params.BitsPerSample = wide ? 16 : 8;
      Params.SamplesPerPixel = static_cast<int32_t>(h.Depth);
      break;
    default:
      Params.BitsPerSample = wide ? 16 : 8;
      Params.SamplesPerPixel = 3;
      if (wide && Params.IsNativePixelFormat != 0) format = imRGB48;
      break;
  }
  if (ParamsOnly) return;
  {
    // The bytes the samples take at the least: binary rows exactly, text at
    // one character a sample ('0' and '1' of a text bitmap may stand
    // without separators).
    const int64_t sampleBytes = wide ? 2 : 1;
    int64_t rowBytes = 0;
    switch (kind) {
      case '1': rowBytes = width; break;
      case '2': rowBytes = width; break;
      case '3': rowBytes = CheckedMul(width, 3); break;
      case '4': rowBytes = (int64_t{width} + 7) / 8; break;
      case '5': rowBytes = CheckedMul(width, sampleBytes); break;
      case '7': rowBytes = CheckedMul(CheckedMul(width, h.Depth), sampleBytes); break;
      default: rowBytes = CheckedMul(CheckedMul(width, 3), sampleBytes); break;
    }
    // Past the pixel budget the allocation below refuses, with that reason.
    if (WithinPixelBudget(width, height)) CheckRawDataPresent(CheckedMul(rowBytes, height), src.Remaining());
  }
  AllocateCleared(Bitmap, width, height, format);
  TRowCounter rows(Progress);
  const int64_t maximum = h.Maximum;
  switch (kind) {
    case '1': {
      // '0' is white (a set bit), '1' black; anything else is skipped.
      for (int32_t y = 0; y < height && !src.AtEnd(); ++y) {
        uint8_t* row = Bitmap.RowPointer(y);
        for (int32_t x = 0; x < width;) {
          const int c = src.Get();
          if (c < 0) break;
          if (c == '0') row[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
          if (c == '0' || c == '1') ++x;
        }
        rows.RowDone();
      }
      break;
    }
    case '2': case '3': {
      const int channels = kind == '2' ? 1 : 3;
      // The text ends where the samples end; the rest of the image stays black.
      for (int32_t y = 0; y < height && !src.AtEnd(); ++y) {
        uint8_t* row = Bitmap.RowPointer(y);
        for (int32_t x = 0; x < width && !src.AtEnd(); ++x) {
          uint8_t v[3];
          for (int c = 0; c < channels; ++c) v[c] = Scale(TextSample(src, maximum), maximum);
          uint8_t* px = row + 3 * static_cast<ptrdiff_t>(x);
          px[0] = v[channels - 1];
          px[1] = v[channels == 1 ? 0 : 1];
          px[2] = v[0];
        }
        rows.RowDone();
      }
      break;
    }
    case '4': {
      const int64_t bytes = (static_cast<int64_t>(width) + 7) / 8;
      std::vector<uint8_t> line(static_cast<size_t>(bytes));
      for (int32_t y = 0; y < height; ++y) {
        src.ReadBlock(line.data(), bytes);
        std::memcpy(Bitmap.RowPointer(y), line.data(), line.size());
        rows.RowDone();
      }
      InvertBitmapBits(Bitmap);
      break;
    }
    case '7': {
      // Gray, gray and alpha, colour, colour and alpha; every sample scaled
      // by the maximum, words most significant byte first.
      const int64_t depth = h.Depth;
      const int sampleBytes = wide ? 2 : 1;
      const bool hasAlpha = depth == 2 || depth == 4;
      std::vector<uint8_t> line(static_cast<size_t>(width * depth * sampleBytes));
      for (int32_t y = 0; y < height; ++y) {
        src.ReadBlock(line.data(), static_cast<int64_t>(line.size()));
        auto sample = [&](int64_t i) {
          const size_t at = static_cast<size_t>(i) * sampleBytes;
          return Scale(wide ? (line[at] << 8) | line[at + 1] : line[at], maximum);
        };
        uint8_t* row = Bitmap.RowPointer(y);
        for (int32_t x = 0; x < width; ++x) {
          const int64_t i = x * depth;
          uint8_t* px = row + 3 * static_cast<ptrdiff_t>(x);
          px[2] = sample(i);
          px[1] = depth >= 3 ? sample(i + 1) : px[2];
          px[0] = depth >= 3 ? sample(i + 2) : px[2];
        }
        if (hasAlpha) {
          uint8_t* alpha = Bitmap.GetAlphaBitmap()->RowPointer(y);
          for (int32_t x = 0; x < width; ++x) alpha[x] = sample(x * depth + depth - 1);
        }
        rows.RowDone();
      }
      break;
    }
    case '5': {
      // Samples above 255 take two bytes, most significant first.
      const int sampleBytes = wide ? 2 : 1;
      std::vector<uint8_t> line(static_cast<size_t>(width) * sampleBytes);
      for (int32_t y = 0; y < height; ++y) {
        src.ReadBlock(line.data(), static_cast<int64_t>(line.size()));
        uint8_t* row = Bitmap.RowPointer(y);
        for (int32_t x = 0; x < width; ++x) {
          int64_t v = wide ? (line[2 * static_cast<size_t>(x)] << 8) | line[2 * static_cast<size_t>(x) + 1]
                           : line[static_cast<size_t>(x)];
          const uint8_t g = maximum == 255 ? static_cast<uint8_t>(v) : Scale(v, maximum);
          std::memset(row + 3 * static_cast<ptrdiff_t>(x), g, 3);
        }
        rows.RowDone();
      }
      break;
    }
    default: {
      const int64_t samples = static_cast<int64_t>(width) * 3;
      std::vector<uint8_t> line(static_cast<size_t>(samples * (wide ? 2 : 1)));
      for (int32_t y = 0; y < height; ++y) {
        src.ReadBlock(line.data(), static_cast<int64_t>(line.size()));
        uint8_t* row = Bitmap.RowPointer(y);
        if (!wide) {
          // Values are kept as they are (not stretched), held at the maximum.
          for (int64_t i = 0; i < samples; ++i) line[static_cast<size_t>(i)] = std::min<uint8_t>(line[static_cast<size_t>(i)], static_cast<uint8_t>(maximum));
          std::memcpy(row, line.data(), static_cast<size_t>(samples));
          SwapRedBlueRow(row, width);
        } else if (format == imRGB48) {
          auto* words = reinterpret_cast<uint16_t*>(row);
          for (int64_t i = 0; i < samples; ++i) {
            const uint16_t v = static_cast<uint16_t>((line[2 * i] << 8) | line[2 * i + 1]);
            words[i] = static_cast<uint16_t>(std::min<int64_t>(v, maximum));
          }
        } else {
          for (int32_t x = 0; x < width; ++x) {
            for (int c = 0; c < 3; ++c) {
              const size_t i = 6 * static_cast<size_t>(x) + 2 * c;
              // Scaled by the maximum, not cut to the high byte: a maximum of
              // 1000 would otherwise leave 0..3.
              row[3 * static_cast<ptrdiff_t>(x) + 2 - c] = Scale((line[i] << 8) | line[i + 1], maximum);
            }
          }
        }
        rows.RowDone();
      }
      break;
    }
  }
  AlphaChannelFilled(Bitmap);
  src.Sync();
}

}  // namespace

void ReadPnmStream(TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params, bool ParamsOnly,
                   ProgressRecord& Progress) {
  GuardReader(Progress, [&] { ReadPnmBody(Stream, Bitmap, Params, ParamsOnly, Progress); });
}
