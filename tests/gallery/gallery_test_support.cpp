#include "gallery_test_support.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/profile.h"
#include "gallery/Bib.h"
#include "gallery/GalleryBib.h"
#include "imaging/startup/files_startup.h"
#include "platform/gdi/canvas/jpeg.h"

namespace {

std::string MakeTempFolder(const char* stem) {
  std::string pattern = (std::filesystem::temp_directory_path() / (std::string(stem) + "XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

// Points the settings file to a private temporary file before anything reads
// it, and removes it at the end.
class SettingsEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    folder_ = MakeTempFolder("qrcl_settings_");
    file_ = folder_ + "/qrcl.ini";
    ::setenv("QRCL_INI", file_.c_str(), 1);
    StartupProfile();
    // The picture readers need the imaging library started, as qrcl does.
    StartupImagingFiles();
    StartupGallerySettings();
  }
  void TearDown() override {
    ShutdownGallerySettings();
    ShutdownImagingFiles();
    ShutdownProfile();
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  const std::string& File() const { return file_; }

 private:
  std::string folder_;
  std::string file_;
};

SettingsEnvironment* g_environment =
    static_cast<SettingsEnvironment*>(::testing::AddGlobalTestEnvironment(new SettingsEnvironment));

}  // namespace

std::string ReadWholeFile(const std::string& path) { return TempFolder::ReadText(path); }

void WriteWholeFile(const std::string& path, const std::string& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

const std::string& TestSettingsFile() { return g_environment->File(); }

// The first reset lets a gallery write every default into an empty file;
// later resets restore that file, so no test pays for the write-backs again.
void ResetTestSettings() {
  static std::string defaults;
  if (defaults.empty()) {
    WriteWholeFile(TestSettingsFile(), "");
    { TGallery g; }
    defaults = ReadWholeFile(TestSettingsFile());
  }
  WriteWholeFile(TestSettingsFile(), defaults);
}

void WriteRampJpeg(const std::string& path, int width, int height) {
  TBitmap b;
  b.SetPixelFormat(pf24bit);
  b.SetSize(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* p = b.ScanLine(y) + 3 * x;
      p[0] = static_cast<uint8_t>(x * 255 / width);
      p[1] = static_cast<uint8_t>(y * 255 / height);
      p[2] = 90;
    }
  std::vector<uint8_t> bytes;
  EncodeJpeg(b, 90, bytes);
  WriteWholeFile(path, std::string(bytes.begin(), bytes.end()));
}

std::unique_ptr<TBitmap> DecodeJpegBytes(const std::vector<uint8_t>& jpeg) {
  TJPEGImage j;
  TMemoryStream s;
  s.WriteBuffer(jpeg.data(), static_cast<int64_t>(jpeg.size()));
  s.SetPosition(0);
  j.LoadFromStream(s);
  auto b = std::make_unique<TBitmap>();
  j.DecodeTo(*b);
  return b;
}

void WritePlainTemplates(const std::string& folder) {
  std::filesystem::create_directories(folder);
  WriteWholeFile(folder + "/index.htm", "##THUMBS##");
  WriteWholeFile(folder + "/page.htm", "##IMAGE##");
}
