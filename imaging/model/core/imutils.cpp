#include "imaging/model/core/imutils.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <bit>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "imaging/model/bitmap/imbitmap.h"
#include "platform/clock.h"
#include "platform/mathconst.h"
#include "platform/sysmetrics.h"
#include "platform/clipbrd.h"
#include "platform/keystate.h"
#include "platform/sysutils.h"

int64_t GlobalStorageThreshold = 0;
uint8_t PreviewBackgroundStyle = 0;
std::array<int32_t, 256> CosineRamp{};

void StartupImUtils() {
  GlobalStorageThreshold = -1;
  PreviewBackgroundStyle = 0;
  BuildCosineRamp();
}

void ShutdownImUtils() {
  GlobalStorageThreshold = 0;
  CosineRamp.fill(0);
}

// ---- Files and folders ----------------------------------------------------------------

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void CreateDirectoryPath(const std::string& path) {
  if (path.empty()) throw Exception("Cannot Create Directory");
  std::string p = path;
  if (p.back() == '/') p.pop_back();
  if (p.empty()) return;  // the root folder itself
  if (IsDirectory(p)) return;
  size_t slash = p.rfind('/');
  std::string parent = slash == std::string::npos ? std::string() : p.substr(0, slash + 1);
  if (parent != p) {
    // A path without any "/" has an empty parent and raises, as the parent
    // of a relative name cannot be told apart from a missing one.
    if (parent != "/") CreateDirectoryPath(parent);
    ::mkdir(p.c_str(), 0777);
  }
}

// ---- Bits, sizes and byte order --------------------------------------------------------

int32_t MaskRunLength(uint32_t mask) {
  if (mask == 0) return 0;
  int bit = std::countr_zero(mask);
  int32_t n = 0;
  while (bit <= 31 && (mask >> bit) & 1u) {
    ++n;
    ++bit;
  }
  return n;
}

int32_t MaskUpperBound(uint32_t value) {
  if (value == 0) return -1;
  int high = 31 - std::countl_zero(value);
  if (std::popcount(value) == 1) return high;
  return high + 1;
}

int64_t AlignedRowSize(int32_t width, int32_t bitsPerPixel, int32_t alignBits) {
  if (width <= 0 || bitsPerPixel <= 0 || alignBits <= 0) return 0;
  int64_t bits = static_cast<int64_t>(width) * bitsPerPixel;
  if (alignBits == 32) return ((bits + 31) / 32) * 4;
  return ((bits + alignBits - 1) / alignBits) * (alignBits / 8);
}

int32_t VclPixelFormatBits(TPixelFormat format) {
  switch (format) {
    case pf1bit: return 1;
    case pf4bit: return 4;
    case pf8bit: return 8;
    case pf15bit: return 15;
    case pf16bit: return 16;
    case pf24bit: return 24;
    case pf32bit: return 32;
    default: return 0;
  }
}

int64_t VclRowSize(int32_t width, TPixelFormat format) {
  return AlignedRowSize(width, VclPixelFormatBits(format), 32);
}

namespace {
std::array<uint8_t, 256> MakeReverseTable() {
  std::array<uint8_t, 256> t{};
  for (int i = 0; i < 256; ++i) {
    uint8_t r = 0;
    for (int b = 0; b < 8; ++b)
      if (i & (1 << b)) r = static_cast<uint8_t>(r | (0x80 >> b));
    t[static_cast<size_t>(i)] = r;
  }
  return t;
}
const std::array<uint8_t, 256> kReverseTable = MakeReverseTable();
}  // namespace

void ReverseBits8(uint8_t& value) { value = kReverseTable[value]; }

void ReverseBits32(uint32_t& value) {
  uint32_t v = ByteSwap32(value);
  v = ((v >> 1) & 0x55555555u) | ((v & 0x55555555u) << 1);
  v = ((v >> 2) & 0x33333333u) | ((v & 0x33333333u) << 2);
  v = ((v >> 4) & 0x0F0F0F0Fu) | ((v & 0x0F0F0F0Fu) << 4);
  value = v;
}

int32_t ColorCountForDepth(int32_t bitsPerSample, int32_t samplesPerPixel) {
  uint32_t factor = (bitsPerSample < 0 || bitsPerSample >= 32) ? 0u : (1u << bitsPerSample);
  uint32_t result = 1;
  for (int32_t i = 0; i < samplesPerPixel; ++i) result *= factor;
  return static_cast<int32_t>(result);
}

// ---- Powers ---------------------------------------------------------------------------

long double FloatIntPower(int32_t n, long double base) {
  int64_t e = n < 0 ? -static_cast<int64_t>(n) : n;
  long double result = 1.0L;
  long double b = base;
  while (e > 0) {
    if (e & 1) result *= b;
    b *= b;
    e >>= 1;
  }
  if (n < 0) {
    if (result == 0.0L) throw EZeroDivide("Floating point division by zero");
    return 1.0L / result;
  }
  return result;
}

long double FloatPower(long double base, long double exponent) {
  if (exponent == 0.0L) return 1.0L;
  if (base == 0.0L && exponent > 0.0L) return 0.0L;
  if (std::trunc(exponent) == exponent && std::fabs(exponent) <= 2147483647.0L)
    return FloatIntPower(static_cast<int32_t>(exponent), base);
  if (base < 0.0L) throw EInvalidOp("Invalid floating point operation");
  return std::exp(exponent * std::log(base));
}

double DoublePower(double x, double y) {
  if (std::trunc(y) == y && std::fabs(y) < 2147483647.0) {
    if (y == 0.0) return 1.0;
    if (x == 0.0) return 0.0;
    auto n = static_cast<int64_t>(y);
    int64_t e = n < 0 ? -n : n;
    double result = 1.0, b = x;
    while (e > 0) {
      if (e & 1) result *= b;
      b *= b;
      e >>= 1;
    }
    return n < 0 ? 1.0 / result : result;
  }
  if (x == 0.0) return std::fabs(y) >= 2147483647.0 ? 0.0 : std::exp2(y * std::log2(x));
  if (x < 0.0) throw EInvalidOp("Invalid floating point operation");
  return std::exp2(y * std::log2(x));
}

// ---- Output and system ------------------------------------------------------------------

void BuildCosineRamp() {
  for (int i = 0; i < 256; ++i)
    CosineRamp[static_cast<size_t>(i)] =
        static_cast<int32_t>(Round(64.0L - std::cos(static_cast<long double>(i) * kPi / 255.0L) * 64.0L));
}

void Base64EncodeGroup(const uint8_t in[3], char out[4], int count) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  uint8_t b0 = in[0], b1 = count > 1 ? in[1] : 0, b2 = count > 2 ? in[2] : 0;
  out[0] = kAlphabet[b0 >> 2];
  out[1] = kAlphabet[((b0 & 0x03) << 4) | (b1 >> 4)];
  out[2] = count > 1 ? kAlphabet[((b1 & 0x0F) << 2) | (b2 >> 6)] : '=';
  out[3] = count > 2 ? kAlphabet[b2 & 0x3F] : '=';
}

void WriteBase64Lines(TStream& stream, TStream& text, int32_t lineLength) {
  const int64_t size = stream.GetSize();
  const long double blocksPerLine = static_cast<long double>(lineLength) / 4.0L;
  int32_t blocks = 0;
  while (stream.GetPosition() < size) {
    uint8_t group[3] = {0, 0, 0};
    int count = 0;
    for (int k = 0; k < 3; ++k) {
      uint8_t b = 0;
      if (stream.Read(&b, 1) == 1) group[count++] = b;
    }
    if (count > 0) {
      char out[4];
      Base64EncodeGroup(group, out, count);
      text.WriteBuffer(out, 4);
      ++blocks;
    }
    bool exhausted = stream.GetPosition() >= size;
    if ((blocks >= blocksPerLine || exhausted) && blocks > 0) {
      text.WriteBuffer("\r\n", 2);
      blocks = 0;
    }
  }
}

bool OpenClipboardRetry() {
  for (int attempt = 0; attempt < 10; ++attempt) {
    if (OpenClipboard()) return true;
    // Through the window thread's clock: a test's clock only moves.
    if (attempt < 9) CurrentClock().Wait(20);
  }
  return false;
}

bool IsPrimaryButtonDown() {
  const int32_t button = GetSystemMetrics(SM_SWAPBUTTON) != 0 ? VK_RBUTTON : VK_LBUTTON;
  return GetAsyncKeyState(button) < 0;
}

int32_t UrlProtocolKind(const std::string& text) {
  auto startsWith = [&](const char* prefix) {
    size_t n = std::strlen(prefix);
    if (text.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
      char c = text[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != prefix[i]) return false;
    }
    return true;
  };
  if (startsWith("http://")) return 1;
  if (startsWith("https://")) return 2;
  if (startsWith("ftp://")) return 3;
  return 0;
}

// ---- Geometry ------------------------------------------------------------------------------

void RotatePoints(TPoint* points, int32_t highIndex, int32_t centerX, int32_t centerY, double angle) {
  long double a = -static_cast<long double>(angle) * kPi / 180.0L;
  long double c = std::cos(a), s = std::sin(a);
  for (int32_t i = 0; i <= highIndex; ++i) {
    long double dx = static_cast<long double>(points[i].X) - centerX;
    long double dy = static_cast<long double>(points[i].Y) - centerY;
    points[i].X = static_cast<int32_t>(centerX + TruncClamp32(c * dx - s * dy));
    points[i].Y = static_cast<int32_t>(centerY + TruncClamp32(s * dx + c * dy));
  }
}

namespace {
struct PointF {
  double x, y;
};

bool EvenOdd(double x, double y, const std::vector<PointF>& pts) {
  bool inside = false;
  size_t n = pts.size();
  if (n == 0) return false;
  size_t j = n - 1;
  for (size_t i = 0; i < n; ++i) {
    const PointF& pi = pts[i];
    const PointF& pj = pts[j];
    if ((pi.y <= y && y < pj.y) || (pj.y <= y && y < pi.y)) {
      if (x < pi.x + (pj.x - pi.x) * (y - pi.y) / (pj.y - pi.y)) inside = !inside;
    }
    j = i;
  }
  return inside;
}
}  // namespace

bool PointInPolygon(int32_t x, int32_t y, const TPoint* points, int32_t highIndex) {
  if (highIndex < 0) return false;
  std::vector<PointF> pts;
  pts.reserve(static_cast<size_t>(highIndex) + 1);
  for (int32_t i = 0; i <= highIndex; ++i) pts.push_back({static_cast<double>(points[i].X), static_cast<double>(points[i].Y)});
  return EvenOdd(x, y, pts);
}

bool PointInScaledPolygon(int32_t x, int32_t y, const TPoint* points, int32_t count, int32_t originX,
                          int32_t originY, int32_t offsetX, int32_t offsetY, double scaleX, double scaleY) {
  if (count <= 0) return false;
  std::vector<PointF> pts;
  pts.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i)
    pts.push_back({offsetX + (static_cast<double>(points[i].X) - originX) * scaleX,
                   offsetY + (static_cast<double>(points[i].Y) - originY) * scaleY});
  return EvenOdd(x, y, pts);
}

// ---- Class-library colour tables ------------------------------------------------------------

void SetGrayColorTable(TBitmap& bitmap) {
  TRGBQuad table[256];
  for (int i = 0; i < 256; ++i) {
    auto v = static_cast<uint8_t>(i);
    table[i] = TRGBQuad{v, v, v, 0};
  }
  bitmap.SetDIBColorTable(0, 256, table);
}

bool HasGrayColorTable(const TBitmap& bitmap) {
  TRGBQuad table[256];
  int n = bitmap.GetDIBColorTable(0, 256, table);
  for (int i = 0; i < n; ++i)
    if (table[i].rgbRed != i || table[i].rgbGreen != i || table[i].rgbBlue != i) return false;
  return true;
}

void ReadVclPalette(const TBitmap& bitmap, TIMBitmap& image) {
  if (bitmap.PixelFormat() != pf8bit || image.CurrentPixelFormat() != im8p) return;
  TRGBQuad table[256];
  int n = bitmap.GetDIBColorTable(0, 256, table);
  for (int i = 0; i < n; ++i) image.SetPaletteEntry(i, TIMRGB{table[i].rgbBlue, table[i].rgbGreen, table[i].rgbRed});
}

// ---- Sorting ---------------------------------------------------------------------------------

void SortWithCallbacks(int32_t count, const TSortCompare& compare, const TSortExchange& exchange) {
  if (count < 1) return;
  SortRangeWithCallbacks(0, count - 1, compare, exchange);
}

void SortRangeWithCallbacks(int32_t lo, int32_t hi, const TSortCompare& compare, const TSortExchange& exchange) {
  int32_t i;
  do {
    i = lo;
    int32_t j = hi;
    auto p = static_cast<int32_t>((static_cast<uint32_t>(lo) + static_cast<uint32_t>(hi)) >> 1);
    do {
      while (compare(i, p) < 0) ++i;
      while (compare(j, p) > 0) --j;
      if (i <= j) {
        // The pivot index follows its item across the exchange.
        if (p == i) p = j;
        else if (p == j) p = i;
        exchange(i, j);
        ++i;
        --j;
      }
    } while (i <= j);
    if (lo < j) SortRangeWithCallbacks(lo, j, compare, exchange);
    lo = i;
  } while (i < hi);
}

// ---- Numbers as text --------------------------------------------------------------------------

std::string FloatToStrDot(double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  if (value == 0.0) return "0";
  // 15 significant digits, correctly rounded, as digits and a decimal exponent.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
  std::string digits;
  digits += buf[0];
  digits.append(buf + 2, 14);
  int exp10 = std::atoi(std::strchr(buf, 'e') + 1);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  // value = 0.d1d2d3... x 10^exponent in the runtime's terms.
  int exponent = exp10 + 1;
  std::string out = value < 0 ? "-" : "";
  if (exponent > 15 || exponent < -3) {
    out += digits[0];
    if (digits.size() > 1) out += "." + digits.substr(1);
    out += "E" + std::to_string(exponent - 1);
  } else if (exponent <= 0) {
    out += "0." + std::string(static_cast<size_t>(-exponent), '0') + digits;
  } else if (static_cast<size_t>(exponent) >= digits.size()) {
    out += digits + std::string(static_cast<size_t>(exponent) - digits.size(), '0');
  } else {
    out += digits.substr(0, static_cast<size_t>(exponent)) + "." + digits.substr(static_cast<size_t>(exponent));
  }
  return out;
}

namespace {
// The runtime's text-to-float: blanks around, an optional sign, digits with
// an optional "." part, an optional exponent; nothing else.
bool TextToFloat(const std::string& text, double& value) {
  size_t b = 0, e = text.size();
  while (b < e && static_cast<unsigned char>(text[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ') --e;
  std::string s = text.substr(b, e - b);
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  size_t mantissaStart = i;
  size_t digits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return false;
  size_t mantissaEnd = i;
  std::string exponent;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    size_t expStart = i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t expDigits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++expDigits;
    if (expDigits == 0) return false;
    exponent = s.substr(expStart, i - expStart);
    if (!exponent.empty() && exponent[0] == '+') exponent.erase(0, 1);
  }
  if (i != s.size()) return false;
  std::string clean = s.substr(mantissaStart, mantissaEnd - mantissaStart);
  if (clean[0] == '.') clean.insert(0, "0");
  if (clean.back() == '.') clean.pop_back();
  if (!exponent.empty()) clean += "e" + exponent;
  double v = 0;
  auto res = std::from_chars(clean.data(), clean.data() + clean.size(), v);
  if (res.ec != std::errc() || res.ptr != clean.data() + clean.size() || !std::isfinite(v)) return false;
  value = negative ? -v : v;
  return true;
}
}  // namespace

double ParseFloatEitherSeparator(const std::string& text, double def) {
  double v = 0;
  if (TextToFloat(text, v)) return v;
  std::string alt = text;
  size_t comma = alt.find(',');
  if (comma != std::string::npos) {
    alt[comma] = '.';
  } else {
    size_t dot = alt.find('.');
    if (dot != std::string::npos) alt[dot] = ',';
  }
  if (TextToFloat(alt, v)) return v;
  return def;
}

// ---- Colour ----------------------------------------------------------------------------------------

TIMRGB YCbCrToRGB(uint8_t y, uint8_t cb, uint8_t cr) {
  long double Y = y, Cb = static_cast<long double>(cb) - 128.0L, Cr = static_cast<long double>(cr) - 128.0L;
  auto channel = [](long double v) {
    int64_t t = Trunc(v);
    return ClampToByte(t);
  };
  TIMRGB out;
  out.Red = channel(Y + 1.402L * Cr);
  out.Green = channel(Y - 0.34414L * Cb - 0.71414L * Cr);
  out.Blue = channel(Y + 1.772L * Cb);
  return out;
}

// ---- Drawing -------------------------------------------------------------------------------------

void DrawFrame3D(TCanvas& canvas, int32_t x1, int32_t y1, int32_t x2, int32_t y2, TColor topLeftColor,
                 TColor bottomRightColor) {
  canvas.Pen.Mode = pmCopy;
  canvas.Pen.Style = psSolid;
  canvas.Pen.Width = 1;
  canvas.Pen.Color = topLeftColor;
  canvas.MoveTo(x1, y2);
  canvas.LineTo(x1, y1);
  canvas.LineTo(x2, y1);
  canvas.Pen.Color = bottomRightColor;
  canvas.MoveTo(x1, y2);
  canvas.LineTo(x2, y2);
  canvas.LineTo(x2, y1);
}
