// bench-link: qrcl_gallery
// Builds a gallery of large photos (12 and 24 megapixels, JPEG, made by the
// benchmark) in full mode: each picture is decoded once, scaled with Lanczos3
// into the 150 x 150 thumbnail box and the 700 x 550 display box and written
// as JPEG at quality 80. Reports milliseconds per picture, the steps of one
// picture (decode, copy, scale, encode) on their own, how much faster eight
// threads build 20 and 40 such photos than one thread, and what reading a
// picture's size from its header (for the memory budget, once per picture
// before it is decoded) costs beside decoding it.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "base/profile.h"
#include "gallery/Bib.h"
#include "gallery/GalleryBib.h"
#include "gallery/MakeGalleryBib.h"
#include "gallery/PictureHeader.h"
#include "imaging/model/core/imparallel.h"
#include "imaging/model/proc/imagingproc.h"
#include "platform/classes.h"
#include "platform/gdi/canvas/jpeg.h"

namespace {

constexpr int kPictures = 4;

void WriteFile(const std::string& path, const std::vector<uint8_t>& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

// A photo-like picture: smooth colour fields with fine texture, so that the
// JPEG data is about as large as a camera's at quality 92.
void MakePhoto(TBitmap& b, int w, int h, uint32_t seed) {
  b.SetPixelFormat(pf24bit);
  b.SetSize(w, h);
  uint32_t state = seed;
  for (int y = 0; y < h; ++y) {
    uint8_t* row = b.ScanLine(y);
    for (int x = 0; x < w; ++x) {
      state = state * 1664525u + 1013904223u;
      const int grain = static_cast<int>(state >> 29) - 4;
      const double fx = static_cast<double>(x) / w, fy = static_cast<double>(y) / h;
      const double wave = 40 * std::sin(fx * 23 + fy * 7) * std::cos(fy * 17);
      row[3 * x + 0] = static_cast<uint8_t>(std::clamp<int>(static_cast<int>(90 + 120 * fy + wave) + grain, 0, 255));
      row[3 * x + 1] = static_cast<uint8_t>(std::clamp<int>(static_cast<int>(60 + 150 * fx - wave) + grain, 0, 255));
      row[3 * x + 2] = static_cast<uint8_t>(std::clamp<int>(static_cast<int>(200 - 140 * fx * fy + wave) + grain, 0, 255));
    }
  }
}

std::vector<uint8_t> PhotoJpeg(int w, int h, uint32_t seed) {
  TBitmap b;
  MakePhoto(b, w, h, seed);
  std::vector<uint8_t> bytes;
  EncodeJpeg(b, 92, bytes);
  return bytes;
}

// The settings every gallery reads, started once for the whole program.
void StartSettings(const std::string& folder) {
  static const bool started = [&] {
    ::setenv("QRCL_INI", (folder + "/qrcl.ini").c_str(), 1);
    StartupProfile();
    StartupGallerySettings();
    return true;
  }();
  (void)started;
}

std::string MakeFolder(const char* name) {
  std::string pattern = (std::filesystem::temp_directory_path() / (std::string(name) + "_XXXXXX")).string();
  std::string folder = ::mkdtemp(pattern.data());
  StartSettings(folder);
  std::ofstream(folder + "/index.htm") << "##THUMBS##";
  std::ofstream(folder + "/page.htm") << "##IMAGE##";
  return folder;
}

// A gallery of `photos` written to `folder`/`out`/, as the program has it
// after reading the definition file and assigning the names.
std::unique_ptr<TGallery> PhotoGallery(const std::string& folder, const std::string& out,
                                       const std::vector<std::string>& photos) {
  auto g = std::make_unique<TGallery>();
  g->TemplateIndex = folder + "/index.htm";
  g->TemplatePage = folder + "/page.htm";
  g->DestDir = folder + "/" + out + "/";
  g->DestIndexFilename = "index.htm";
  g->ThumbWidth = g->ThumbHeight = 150;
  g->ImgMaxWidth = 700;
  g->ImgMaxHeight = 550;
  g->JpegQuality = 80;
  std::filesystem::create_directories(g->DestDir);
  for (size_t i = 0; i < photos.size(); ++i) {
    TImageNode* p = g->AddPicture();
    p->Filename = photos[i];
    const std::string n = std::to_string(i + 1);
    p->DestThumbFilename = "thumbnail-" + n + ".jpg";
    p->DestImgFilename = "picture-" + n + ".jpg";
    p->DestPageFilename = "page-" + n + ".htm";
  }
  return g;
}

class Fixture {
 public:
  Fixture() : folder_(MakeFolder("qrcl_bench_pictures")) {
    for (int i = 0; i < kPictures; ++i) {
      WriteFile(Photo(12, i), PhotoJpeg(4000, 3000, 17u + i));
      WriteFile(Photo(24, i), PhotoJpeg(6000, 4000, 31u + i));
    }
    photo12_ = PhotoJpeg(4000, 3000, 5u);
  }
  ~Fixture() {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  std::string Photo(int megapixels, int i) const {
    return folder_ + "/photo" + std::to_string(megapixels) + "-" + std::to_string(i) + ".jpg";
  }
  // A gallery of the benchmark's photos of one size.
  std::unique_ptr<TGallery> Gallery(int megapixels) const {
    std::vector<std::string> photos;
    for (int i = 0; i < kPictures; ++i) photos.push_back(Photo(megapixels, i));
    return PhotoGallery(folder_, "out" + std::to_string(megapixels), photos);
  }
  const std::vector<uint8_t>& Photo12() const { return photo12_; }
  // Files whose size the memory budget reads from their header: the photos
  // and a 12-megapixel BMP.
  std::vector<std::string> HeaderFiles() {
    if (headerFiles_.empty()) {
      for (int i = 0; i < kPictures; ++i) headerFiles_.push_back(Photo(12, i));
      for (int i = 0; i < kPictures; ++i) headerFiles_.push_back(Photo(24, i));
      TBitmap b;
      MakePhoto(b, 4000, 3000, 7);
      b.SaveToFile(folder_ + "/photo.bmp");
      headerFiles_.push_back(folder_ + "/photo.bmp");
    }
    return headerFiles_;
  }

 private:
  std::string folder_;
  std::vector<uint8_t> photo12_;
  std::vector<std::string> headerFiles_;
};

Fixture& TheFixture() {
  static Fixture fixture;
  return fixture;
}

void BM_FullBuild(benchmark::State& state) {
  const int megapixels = static_cast<int>(state.range(0));
  auto g = TheFixture().Gallery(megapixels);
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    BuildGallery(*g, bmFull, {});
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["ms_per_picture"] = benchmark::Counter(seconds * 1e3 / kPictures, benchmark::Counter::kAvgIterations);
  state.SetItemsProcessed(state.iterations() * kPictures);
}
BENCHMARK(BM_FullBuild)->Arg(12)->Arg(24)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// ---- Threads: one against eight ---------------------------------------------------------

// Up to 40 files of 12-megapixel photos; eight different ones, copied, as
// the decoding work does not depend on which photo it is.
class ManyPhotos {
 public:
  static constexpr int kMost = 40;
  ManyPhotos() : folder_(MakeFolder("qrcl_bench_threads")) {
    constexpr int kDifferent = 8;
    std::vector<std::vector<uint8_t>> different;
    for (int i = 0; i < kDifferent; ++i) different.push_back(PhotoJpeg(4000, 3000, 101u + i));
    for (int i = 0; i < kMost; ++i) {
      photos_.push_back(folder_ + "/many-" + std::to_string(i) + ".jpg");
      WriteFile(photos_.back(), different[i % kDifferent]);
    }
  }
  ~ManyPhotos() {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  std::unique_ptr<TGallery> Gallery(int count) const {
    return PhotoGallery(folder_, "many" + std::to_string(count),
                        std::vector<std::string>(photos_.begin(), photos_.begin() + count));
  }

 private:
  std::string folder_;
  std::vector<std::string> photos_;
};

double BuildSeconds(TGallery& g, int32_t threads) {
  SetProcessingThreads(threads);
  const auto start = std::chrono::steady_clock::now();
  BuildGallery(g, bmFull, {});
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  SetProcessingThreads(0);
  return seconds;
}

// Builds the same gallery on one thread and on eight, in turn, and reports
// both times and their ratio. On a machine with fewer than eight free cores
// the ratio is lower; the load average is reported beside it.
void BM_EightThreadsAgainstOne(benchmark::State& state) {
  static ManyPhotos photos;
  const auto count = static_cast<int>(state.range(0));
  auto g = photos.Gallery(count);
  double one = 0, eight = 0;
  for (auto _ : state) {
    one += BuildSeconds(*g, 1);
    eight += BuildSeconds(*g, 8);
  }
  double load[1] = {0};
  ::getloadavg(load, 1);
  state.counters["s_1_thread"] = benchmark::Counter(one, benchmark::Counter::kAvgIterations);
  state.counters["s_8_threads"] = benchmark::Counter(eight, benchmark::Counter::kAvgIterations);
  state.counters["ratio"] = eight > 0 ? one / eight : 0;
  state.counters["cores"] = std::thread::hardware_concurrency();
  state.counters["load_avg"] = load[0];
}
BENCHMARK(BM_EightThreadsAgainstOne)->Arg(20)->Arg(40)->Iterations(2)->Unit(benchmark::kSecond)->UseRealTime();

// ---- The steps of one 12-megapixel picture --------------------------------------------

// The 12-megapixel photo loaded as a JPEG graphic, not yet decoded.
void LoadPhoto12(TJPEGImage& j) {
  TMemoryStream s;
  s.WriteBuffer(TheFixture().Photo12().data(), static_cast<int64_t>(TheFixture().Photo12().size()));
  s.SetPosition(0);
  j.LoadFromStream(s);
}

void BM_Decode12MP(benchmark::State& state) {
  TJPEGImage j;
  LoadPhoto12(j);
  TBitmap b;
  for (auto _ : state) j.DecodeTo(b);
}
BENCHMARK(BM_Decode12MP)->Unit(benchmark::kMillisecond)->UseRealTime();

// The size of each picture from its file's header, as the memory budget
// reads it; "decode_over_header" is how many such reads one decode of a
// 12-megapixel photo takes, in the same run.
void BM_PictureHeader(benchmark::State& state) {
  const std::vector<std::string> files = TheFixture().HeaderFiles();
  TJPEGImage j;
  LoadPhoto12(j);
  TBitmap b;
  const auto d0 = std::chrono::steady_clock::now();
  j.DecodeTo(b);
  const std::chrono::duration<double> decode = std::chrono::steady_clock::now() - d0;
  int64_t reads = 0;
  const auto h0 = std::chrono::steady_clock::now();
  for (auto _ : state)
    for (const std::string& f : files) {
      TPictureHeader h;
      benchmark::DoNotOptimize(ReadPictureHeader(f, h));
      ++reads;
    }
  const std::chrono::duration<double> headers = std::chrono::steady_clock::now() - h0;
  state.counters["us_per_header"] = headers.count() * 1e6 / static_cast<double>(reads);
  state.counters["decode_over_header"] = decode.count() * static_cast<double>(reads) / headers.count();
}
BENCHMARK(BM_PictureHeader)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_Copy12MP(benchmark::State& state) {
  TBitmap source, target;
  MakePhoto(source, 4000, 3000, 3);
  for (auto _ : state) {
    target.Assign(source);
    benchmark::DoNotOptimize(target.ScanLine(0));
  }
}
BENCHMARK(BM_Copy12MP)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Lanczos3From12MP(benchmark::State& state) {
  TBitmap source, target;
  MakePhoto(source, 4000, 3000, 3);
  const auto w = static_cast<int32_t>(state.range(0)), h = static_cast<int32_t>(state.range(1));
  for (auto _ : state) {
    state.PauseTiming();
    target.Assign(source);
    state.ResumeTiming();
    TImagingProc proc(nullptr);
    proc.AttachVclBitmap(&target);
    proc.Resample(w, h, rfLanczos3);
  }
}
BENCHMARK(BM_Lanczos3From12MP)->Args({700, 525})->Args({150, 112})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Encode700(benchmark::State& state) {
  TBitmap b;
  MakePhoto(b, 700, 525, 9);
  std::vector<uint8_t> out;
  for (auto _ : state) {
    out.clear();
    EncodeJpeg(b, 80, out);
  }
}
BENCHMARK(BM_Encode700)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
