// Renders the example gallery's photos: six procedural scenes of 1600 x 1200
// pixels written as JPEG with camera-style EXIF data (one with GPS) and IPTC
// captions and keywords, and a drawing with transparent parts as PNG.
// Everything is computed from fixed seeds, so every run writes the same files.
//
//   make_example_photos <folder>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <exiv2/exiv2.hpp>
#include <png.h>

#include "platform/gdi/canvas/graphics.h"
#include "platform/gdi/canvas/jpeg.h"

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Rgb {
  double r = 0, g = 0, b = 0;
};
Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
Rgb operator*(Rgb a, double k) { return {a.r * k, a.g * k, a.b * k}; }
Rgb Mix(Rgb a, Rgb b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  return a * (1 - t) + b * t;
}
double Smooth(double e0, double e1, double x) {
  const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

// ---- Deterministic noise -------------------------------------------------------------
uint32_t Hash(int32_t x, int32_t y, uint32_t seed) {
  uint32_t h = seed * 0x9E3779B9u ^ static_cast<uint32_t>(x) * 0x85EBCA6Bu ^ static_cast<uint32_t>(y) * 0xC2B2AE35u;
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  return h;
}
double Rand(int32_t x, int32_t y, uint32_t seed) { return Hash(x, y, seed) / 4294967296.0; }

double Noise2(double x, double y, uint32_t seed) {
  const double fx = std::floor(x), fy = std::floor(y);
  const auto ix = static_cast<int32_t>(fx), iy = static_cast<int32_t>(fy);
  const double tx = Smooth(0, 1, x - fx), ty = Smooth(0, 1, y - fy);
  const double a = Rand(ix, iy, seed), b = Rand(ix + 1, iy, seed);
  const double c = Rand(ix, iy + 1, seed), d = Rand(ix + 1, iy + 1, seed);
  return (a + (b - a) * tx) * (1 - ty) + (c + (d - c) * tx) * ty;
}
double Fbm(double x, double y, uint32_t seed, int octaves = 5) {
  double sum = 0, amp = 0.5, norm = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += amp * Noise2(x, y, seed + static_cast<uint32_t>(i) * 101u);
    norm += amp;
    x *= 2.03;
    y *= 2.03;
    amp *= 0.5;
  }
  return sum / norm;
}

// ---- Images ---------------------------------------------------------------------------
class Image {
 public:
  Image(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w) * h) {}
  int W() const { return w_; }
  int H() const { return h_; }
  Rgb& At(int x, int y) { return px_[static_cast<size_t>(y) * w_ + x]; }
  const Rgb& At(int x, int y) const { return px_[static_cast<size_t>(y) * w_ + x]; }
  void Fill(const std::function<Rgb(double x, double y)>& f) {
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) At(x, y) = f(x, y);
  }
  // A quarter turn clockwise: what a camera held upright on its side stores.
  Image TurnedClockwise() const {
    Image out(h_, w_);
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) out.At(h_ - 1 - y, x) = At(x, y);
    return out;
  }
  void ToBitmap(TBitmap& b) const {
    b.SetPixelFormat(pf24bit);
    b.SetSize(w_, h_);
    for (int y = 0; y < h_; ++y) {
      uint8_t* row = b.ScanLine(y);
      for (int x = 0; x < w_; ++x) {
        const Rgb& c = At(x, y);
        // A little grain keeps gradients from banding, as film would.
        const double grain = (Rand(x, y, 7) - 0.5) * 3;
        row[3 * x + 0] = Byte(c.b + grain);
        row[3 * x + 1] = Byte(c.g + grain);
        row[3 * x + 2] = Byte(c.r + grain);
      }
    }
  }

 private:
  static uint8_t Byte(double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 255.0))); }
  int w_, h_;
  std::vector<Rgb> px_;
};

constexpr int W = 1600, H = 1200;

// ---- Scenes -------------------------------------------------------------------------------

// Mountain lake at evening: three ridges with snow, the lake mirrors them.
Image AlpineLake() {
  Image img(W, H);
  const double horizon = 0.62 * H;
  // Ridged noise gives sharp peaks; layer 0 is the farthest range.
  auto ridge = [](int layer, double x) {
    const double base[] = {0.16, 0.10, 0.03};
    const double amp[] = {0.30, 0.20, 0.07};
    const double freq[] = {0.0022, 0.0035, 0.006};
    const double n = 1 - std::abs(2 * Fbm(x * freq[layer], layer * 3.7, 11u + layer, 6) - 1);
    return base[layer] + amp[layer] * std::pow(n, 1.4);
  };
  auto above = [&](double x, double y) {
    const double t = y / horizon;
    Rgb sky = Mix(Rgb{38, 74, 148}, Rgb{242, 196, 150}, std::pow(t, 1.6));
    const double dx = x - 0.72 * W, dy = y - 0.34 * H;
    sky = sky + Rgb{255, 214, 160} * (0.55 * std::exp(-(dx * dx + dy * dy) / (2 * 140.0 * 140.0)));
    const double cloud = Smooth(0.55, 0.75, Fbm(x * 0.003, y * 0.009, 5u));
    sky = Mix(sky, Rgb{250, 236, 228}, cloud * 0.6 * (1 - t));
    const double height = (horizon - y) / H;
    for (int layer = 2; layer >= 0; --layer) {
      const double top = ridge(layer, x);
      if (height < top) {
        const double haze = 0.42 - 0.19 * layer;
        Rgb rock = Mix(Rgb{52, 60, 82}, Rgb{104, 98, 96}, Fbm(x * 0.02, y * 0.02, 31u + layer));
        if (layer == 2) rock = Mix(Rgb{34, 58, 36}, Rgb{58, 82, 46}, Fbm(x * 0.03, y * 0.03, 41u));
        const double snowLine = 0.31 + 0.04 * Fbm(x * 0.01, y * 0.01, 51u);
        if (layer < 2 && height > snowLine) rock = Mix(rock, Rgb{236, 238, 246}, 0.85 * Smooth(snowLine, snowLine + 0.02, height));
        // Light from the evening sun on the right-hand slopes.
        const double slope = ridge(layer, x + 24) - ridge(layer, x - 24);
        rock = rock * (1.0 + std::clamp(-slope * 6, -0.2, 0.2));
        return Mix(rock, sky, haze);
      }
    }
    return sky;
  };
  img.Fill([&](double x, double y) {
    if (y < horizon) return above(x, y);
    const double depth = (y - horizon) / (H - horizon);
    if (depth > 0.82 + 0.06 * Fbm(x * 0.01, 3, 61u)) {
      return Mix(Rgb{58, 52, 36}, Rgb{92, 84, 60}, Fbm(x * 0.05, y * 0.05, 71u));
    }
    const double ripple = std::sin(y * 0.35 + 4 * Fbm(x * 0.01, y * 0.03, 81u)) * (2 + 10 * depth);
    const double mirrorY = std::max(0.0, 2 * horizon - y - 1);
    Rgb reflected = above(std::clamp(x + ripple, 0.0, W - 1.0), mirrorY);
    return Mix(reflected * 0.82, Rgb{30, 60, 90}, 0.25 + 0.3 * depth);
  });
  return img;
}

// Sunset over the sea with a glittering path and a sailing boat.
Image SeaSunset() {
  Image img(W, H);
  const double horizon = 0.58 * H, sunX = 0.5 * W, sunY = horizon - 40, sunR = 95;
  img.Fill([&](double x, double y) {
    if (y < horizon) {
      const double t = y / horizon;
      Rgb sky = t < 0.5 ? Mix(Rgb{52, 34, 92}, Rgb{196, 78, 88}, t / 0.5) : Mix(Rgb{196, 78, 88}, Rgb{252, 182, 74}, (t - 0.5) / 0.5);
      const double d = std::hypot(x - sunX, y - sunY);
      sky = sky + Rgb{255, 190, 90} * (0.5 * std::exp(-d * d / (2 * 260.0 * 260.0)));
      if (d < sunR) sky = Mix(sky, Rgb{255, 236, 170}, Smooth(sunR, sunR - 3, d));
      const double streak = Smooth(0.6, 0.8, Fbm(x * 0.002, y * 0.04, 9u));
      sky = Mix(sky, Rgb{120, 50, 80}, streak * 0.5 * t);
      return sky;
    }
    const double depth = (y - horizon) / (H - horizon);
    Rgb sea = Mix(Rgb{120, 60, 80}, Rgb{20, 22, 52}, std::sqrt(depth));
    const double spread = 30 + 420 * depth;
    const double path = std::exp(-std::pow((x - sunX) / spread, 2));
    const double glitter = Smooth(0.62, 0.75, Noise2(x * 0.06, y * (0.9 - 0.6 * depth), 19u));
    sea = Mix(sea, Rgb{255, 210, 130}, path * glitter * 0.9);
    // The boat: hull and sail as dark shapes.
    const double bx = 0.28 * W, by = horizon + 60;
    if (y > by - 6 && y < by + 14 && std::abs(x - bx) < 70 - (y - by + 6) * 1.2) return Rgb{22, 14, 24};
    if (y <= by - 6 && y > by - 170 && x > bx - 8 && x < bx - 8 + (y - (by - 170)) * 0.45) return Rgb{30, 20, 34};
    return sea;
  });
  return img;
}

// Green hills under a summer sky, with trees and a path.
Image SummerHills() {
  Image img(W, H);
  std::vector<std::pair<double, double>> trees;
  for (int i = 0; i < 40; ++i) trees.push_back({Rand(i, 1, 23u) * W, 0.52 + 0.4 * Rand(i, 2, 23u)});
  std::sort(trees.begin(), trees.end(), [](auto& a, auto& b) { return a.second < b.second; });
  auto hill = [](int layer, double x) {
    return 0.45 + 0.12 * layer + 0.06 * std::sin(x * (0.003 + 0.001 * layer) + layer * 1.7) +
           0.05 * (Fbm(x * 0.004, layer, 29u + layer) - 0.5);
  };
  img.Fill([&](double x, double y) {
    const double v = y / H;
    Rgb c = Mix(Rgb{92, 146, 214}, Rgb{198, 224, 246}, v / 0.6);
    const double cloud = Smooth(0.5, 0.72, Fbm(x * 0.0035, y * 0.008, 37u));
    c = Mix(c, Rgb{252, 252, 252}, cloud * 0.95);
    for (int layer = 0; layer < 4; ++layer) {
      if (v > hill(layer, x)) {
        const Rgb greens[] = {{110, 150, 96}, {92, 150, 64}, {76, 138, 50}, {64, 124, 40}};
        c = Mix(greens[layer], Rgb{150, 180, 80}, 0.4 * Fbm(x * 0.01, y * 0.01, 43u + layer));
      }
    }
    const double pathX = W * (0.55 + 0.25 * std::sin(v * 6.0)) , pathW = 6 + 120 * Smooth(0.6, 1.0, v);
    if (v > 0.66 && std::abs(x - pathX) < pathW) c = Mix(Rgb{186, 160, 110}, Rgb{150, 126, 86}, Fbm(x * 0.05, y * 0.05, 47u));
    for (const auto& [tx, ty] : trees) {
      const double size = 20 + 120 * (ty - 0.5);
      const double top = ty * H - 2.6 * size;
      const double cy = y - top;
      if (cy > 0 && cy < 2.2 * size && std::abs(x - tx) < cy * 0.38)
        c = Mix(Rgb{28, 70, 34}, Rgb{46, 96, 44}, Fbm(x * 0.05, y * 0.05, 53u));
      if (cy >= 2.2 * size && cy < 2.6 * size && std::abs(x - tx) < size * 0.08) c = Rgb{74, 52, 34};
    }
    return c;
  });
  return img;
}

// A city skyline at night with lit windows, a moon and stars over a river.
Image CityNight() {
  Image img(W, H);
  const double ground = 0.78 * H;
  struct Building {
    double x0, x1, top;
    uint32_t seed;
  };
  std::vector<Building> city;
  for (double x = -20; x < W;) {
    const double w = 70 + 110 * Rand(static_cast<int>(x), 3, 59u);
    city.push_back({x, x + w, ground - (120 + 420 * Rand(static_cast<int>(x), 4, 59u)), Hash(static_cast<int>(x), 5, 59u)});
    x += w + 6;
  }
  auto skyline = [&](double x, double y) {
    for (const Building& b : city) {
      if (x >= b.x0 && x < b.x1 && y >= b.top) {
        const int col = static_cast<int>((x - b.x0 - 8) / 16), row = static_cast<int>((y - b.top - 10) / 22);
        const double fx = std::fmod(x - b.x0 - 8, 16.0), fy = std::fmod(y - b.top - 10, 22.0);
        const bool window = x - b.x0 > 8 && b.x1 - x > 8 && fx < 9 && fy < 12 && y - b.top > 10;
        if (window && Rand(col, row, b.seed) < 0.38) return Rgb{255, 214, 130};
        return Rgb{22, 24, 38} + Rgb{6, 6, 10} * Rand(0, 0, b.seed);
      }
    }
    const double t = y / ground;
    Rgb sky = Mix(Rgb{6, 10, 34}, Rgb{48, 36, 76}, std::pow(t, 2.2));
    if (Rand(static_cast<int>(x), static_cast<int>(y), 61u) > 0.9993) sky = Rgb{240, 240, 255};
    const double d = std::hypot(x - 0.8 * W, y - 0.18 * H);
    if (d < 62) return Mix(Rgb{236, 232, 210}, Rgb{190, 186, 170}, Fbm(x * 0.05, y * 0.05, 67u));
    return sky + Rgb{120, 120, 150} * (0.35 * std::exp(-d * d / (2 * 110.0 * 110.0)));
  };
  img.Fill([&](double x, double y) {
    if (y < ground) return skyline(x, y);
    const double wave = 6 * std::sin(y * 0.5 + 3 * Fbm(x * 0.02, y * 0.1, 71u));
    return skyline(std::clamp(x + wave, 0.0, W - 1.0), std::max(0.0, 2 * ground - y)) * 0.55;
  });
  return img;
}

// A lighthouse on rocks, rendered upright (portrait).
Image Lighthouse() {
  const int w = 1200, h = 1600;
  Image img(w, h);
  const double sea = 0.74 * h;
  img.Fill([&](double x, double y) {
    const double v = y / h;
    Rgb c = Mix(Rgb{70, 130, 200}, Rgb{200, 226, 240}, v / 0.74);
    const double cloud = Smooth(0.55, 0.75, Fbm(x * 0.004, y * 0.01, 83u));
    c = Mix(c, Rgb{255, 255, 255}, cloud * 0.9);
    if (y > sea) c = Mix(Rgb{40, 100, 150}, Rgb{20, 54, 96}, (y - sea) / (h - sea)) +
                     Rgb{40, 40, 40} * Smooth(0.7, 0.8, Noise2(x * 0.05, y * 0.3, 89u));
    const double rock = 0.70 * h - 120 * std::exp(-std::pow((x - 0.55 * w) / 260, 2)) + 30 * Fbm(x * 0.01, 0, 97u);
    if (y > rock && y < 0.9 * h - 40 * Fbm(x * 0.01, 1, 101u) && std::abs(x - 0.55 * w) < 420)
      c = Mix(Rgb{70, 66, 60}, Rgb{120, 112, 100}, Fbm(x * 0.02, y * 0.02, 103u));
    // The tower narrows upwards; red and white bands.
    const double baseY = 0.66 * h, topY = 0.24 * h, cx = 0.55 * w;
    if (y > topY && y < baseY) {
      const double f = (y - topY) / (baseY - topY);
      const double half = 55 + 45 * f;
      if (std::abs(x - cx) < half) {
        const bool red = static_cast<int>(f * 6) % 2 == 0;
        const double shade = 0.75 + 0.25 * std::cos((x - cx) / half * kPi / 2);
        c = (red ? Rgb{196, 40, 36} : Rgb{240, 238, 232}) * shade;
      }
    }
    if (y > topY - 90 && y <= topY && std::abs(x - cx) < 62) {
      c = y < topY - 60 ? Rgb{40, 40, 44} : Rgb{255, 236, 150};
    }
    if (y > topY - 120 && y <= topY - 90 && std::abs(x - cx) < (y - (topY - 120)) * 2.2) c = Rgb{60, 40, 40};
    return c;
  });
  return img;
}

// A flower close up in front of a soft green background.
Image Blossom() {
  Image img(W, H);
  const double cx = 0.52 * W, cy = 0.48 * H;
  img.Fill([&](double x, double y) {
    Rgb c = Mix(Rgb{40, 80, 36}, Rgb{150, 190, 110}, Fbm(x * 0.0025, y * 0.0025, 107u, 3));
    const double dx = x - cx, dy = y - cy, r = std::hypot(dx, dy), a = std::atan2(dy, dx);
    for (int ring = 1; ring >= 0; --ring) {
      const double turn = ring * kPi / 6;
      const double petal = (ring ? 430 : 360) * (0.55 + 0.45 * std::pow(std::abs(std::cos(3 * (a + turn))), 0.7));
      if (r < petal) {
        const double t = r / petal;
        c = Mix(Rgb{250, 236, 244}, ring ? Rgb{214, 70, 140} : Rgb{236, 110, 170}, std::pow(t, 0.8));
        c = c * (0.85 + 0.15 * std::cos(a * 24 + ring));
      }
    }
    if (r < 110) {
      c = Mix(Rgb{255, 210, 40}, Rgb{200, 120, 20}, r / 110);
      if (Noise2(x * 0.15, y * 0.15, 113u) > 0.72) c = Rgb{120, 70, 10};
    }
    return c;
  });
  return img;
}

// ---- Writing --------------------------------------------------------------------------
struct Exif {
  std::string date;           // "YYYY:MM:DD HH:MM:SS"
  int exposureDen = 125;      // exposure time 1/den s
  int fNumberTenths = 56;     // f-number x 10
  int iso = 100;
  int focal = 35;
  int orientation = 1;
  bool gps = false;
  std::string caption;
  std::vector<std::string> keywords;
  std::string city;
};

bool WriteJpeg(const std::string& path, const Image& img, const Exif& e) {
  TBitmap b;
  img.ToBitmap(b);
  std::vector<uint8_t> bytes;
  EncodeJpeg(b, 85, bytes);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);

  Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path);
  image->readMetadata();
  Exiv2::ExifData exif;
  exif["Exif.Image.Make"] = "Quillory Optics";
  exif["Exif.Image.Model"] = "QX-1 Synthetik";
  exif["Exif.Image.Orientation"] = static_cast<uint16_t>(e.orientation);
  exif["Exif.Image.Software"] = "make_example_photos";
  exif["Exif.Image.DateTime"] = e.date;
  exif["Exif.Photo.DateTimeOriginal"] = e.date;
  exif["Exif.Photo.DateTimeDigitized"] = e.date;
  exif["Exif.Photo.ExposureTime"] = Exiv2::Rational(1, e.exposureDen);
  exif["Exif.Photo.FNumber"] = Exiv2::Rational(e.fNumberTenths, 10);
  exif["Exif.Photo.ISOSpeedRatings"] = static_cast<uint16_t>(e.iso);
  exif["Exif.Photo.FocalLength"] = Exiv2::Rational(e.focal, 1);
  exif["Exif.Photo.ExposureProgram"] = static_cast<uint16_t>(2);
  exif["Exif.Photo.Flash"] = static_cast<uint16_t>(0);
  exif["Exif.Photo.PixelXDimension"] = static_cast<uint32_t>(img.W());
  exif["Exif.Photo.PixelYDimension"] = static_cast<uint32_t>(img.H());
  if (e.gps) {
    Exiv2::Value::AutoPtr version = Exiv2::Value::create(Exiv2::unsignedByte);
    version->read("2 2 0 0");
    exif.add(Exiv2::ExifKey("Exif.GPSInfo.GPSVersionID"), version.get());
    exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
    Exiv2::URationalValue latitude;
    latitude.read("47/1 16/1 906/100");
    exif.add(Exiv2::ExifKey("Exif.GPSInfo.GPSLatitude"), &latitude);
    exif["Exif.GPSInfo.GPSLongitudeRef"] = "E";
    Exiv2::URationalValue longitude;
    longitude.read("11/1 23/1 1476/100");
    exif.add(Exiv2::ExifKey("Exif.GPSInfo.GPSLongitude"), &longitude);
    Exiv2::Value::AutoPtr altitudeRef = Exiv2::Value::create(Exiv2::unsignedByte);
    altitudeRef->read("0");
    exif.add(Exiv2::ExifKey("Exif.GPSInfo.GPSAltitudeRef"), altitudeRef.get());
    exif["Exif.GPSInfo.GPSAltitude"] = Exiv2::URational(1862, 1);
  }
  image->setExifData(exif);
  if (!e.caption.empty()) {
    Exiv2::IptcData iptc;
    iptc["Iptc.Envelope.CharacterSet"] = "\x1B%G";  // UTF-8
    iptc["Iptc.Application2.Caption"] = e.caption;
    iptc["Iptc.Application2.ObjectName"] = e.caption;
    if (!e.city.empty()) iptc["Iptc.Application2.City"] = e.city;
    for (const std::string& k : e.keywords) {
      Exiv2::StringValue value(k);
      iptc.add(Exiv2::IptcKey("Iptc.Application2.Keywords"), &value);
    }
    image->setIptcData(iptc);
  }
  image->writeMetadata();
  return true;
}

// A route sketch with transparent background, written as RGBA PNG.
bool WriteRoutePng(const std::string& path) {
  const int w = 800, h = 600;
  std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4, 0);
  auto plot = [&](int x, int y, Rgb c, double alpha) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
    const double a0 = p[3] / 255.0, a = alpha + a0 * (1 - alpha);
    if (a <= 0) return;
    p[0] = static_cast<uint8_t>(std::lround((c.r * alpha + p[0] * a0 * (1 - alpha)) / a));
    p[1] = static_cast<uint8_t>(std::lround((c.g * alpha + p[1] * a0 * (1 - alpha)) / a));
    p[2] = static_cast<uint8_t>(std::lround((c.b * alpha + p[2] * a0 * (1 - alpha)) / a));
    p[3] = static_cast<uint8_t>(std::lround(a * 255));
  };
  auto disc = [&](double cx, double cy, double r, Rgb c, double alpha) {
    for (int y = static_cast<int>(cy - r - 1); y <= cy + r + 1; ++y)
      for (int x = static_cast<int>(cx - r - 1); x <= cx + r + 1; ++x) {
        const double cover = std::clamp(r + 0.5 - std::hypot(x - cx, y - cy), 0.0, 1.0);
        if (cover > 0) plot(x, y, c, alpha * cover);
      }
  };
  const double stops[][2] = {{90, 480}, {230, 360}, {330, 410}, {470, 250}, {600, 300}, {720, 130}};
  for (int i = 0; i + 1 < 6; ++i)
    for (double t = 0; t <= 1; t += 0.002)
      disc(stops[i][0] + (stops[i + 1][0] - stops[i][0]) * t, stops[i][1] + (stops[i + 1][1] - stops[i][1]) * t, 5,
           Rgb{200, 40, 40}, 0.35);
  for (const auto& s : stops) {
    disc(s[0], s[1], 22, Rgb{255, 255, 255}, 0.9);
    disc(s[0], s[1], 15, Rgb{30, 90, 170}, 1.0);
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = w;
  image.height = h;
  image.format = PNG_FORMAT_RGBA;
  return png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
  const std::string dir = std::string(argv[1]) + "/";
  struct Job {
    const char* name;
    std::function<Image()> render;
    Exif exif;
  };
  Exif lake{"2023:07:14 19:42:10", 250, 80, 100, 35, 1, true, "Bergsee am Abend",
            {"Berge", "See", "Sommer", "Abendlicht"}, "Innsbruck"};
  Exif sunset{"2023:08:02 20:51:33", 500, 110, 200, 85, 1, false, "Sonnenuntergang über dem Meer",
              {"Meer", "Sonnenuntergang", "Segelboot"}, ""};
  Exif hills{"2023:06:21 11:05:47", 640, 56, 100, 24, 1, false, "", {}, ""};
  Exif city{"2023:11:18 22:14:02", 15, 28, 3200, 50, 1, false, "Die Stadt bei Nacht", {"Stadt", "Nacht", "Mond"}, ""};
  // Stored on its side as the camera took it; the definition file turns it.
  Exif tower{"2023:09:09 15:27:18", 320, 71, 100, 50, 8, false, "Leuchtturm an der Küste",
             {"Leuchtturm", "Küste", "Hochformat"}, ""};
  Exif flower{"2023:05:12 09:31:55", 200, 40, 400, 100, 1, false, "", {}, ""};
  const Job jobs[] = {
      {"alpensee.jpg", AlpineLake, lake},
      {"sonnenuntergang.jpg", SeaSunset, sunset},
      {"sommerhuegel.jpg", SummerHills, hills},
      {"stadt-bei-nacht.jpg", CityNight, city},
      {"leuchtturm.jpg", [] { return Lighthouse().TurnedClockwise(); }, tower},
      {"bluete.jpeg", Blossom, flower},
  };
  for (const Job& job : jobs) {
    if (!WriteJpeg(dir + job.name, job.render(), job.exif)) {
      std::fprintf(stderr, "cannot write %s%s\n", dir.c_str(), job.name);
      return 1;
    }
    std::printf("%s%s\n", dir.c_str(), job.name);
  }
  if (!WriteRoutePng(dir + "wanderroute.png")) {
    std::fprintf(stderr, "cannot write %swanderroute.png\n", dir.c_str());
    return 1;
  }
  std::printf("%swanderroute.png\n", dir.c_str());
  return 0;
}
