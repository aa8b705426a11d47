// Scanning on the scanner library's test backend. Each test writes a
// configuration folder whose dll.conf names only the test backend (so no
// other backend, and nothing on the network, is asked) and whose test.conf
// picks the picture and the scanner's kind, and starts the library on it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "imaging/iocomponent/acquire/imwia.h"
#include "imaging/iocomponent/acquire/sanelib.h"
#include "imaging/iocomponent/acquire/scanparams.h"
#include "imaging/iocomponent/imagingio.h"
#include "tests/support/temp_folder.h"

namespace sanescan_test {

namespace {

// The library takes its configuration folder once per process, and reads
// the files in it at each start: one folder serves every test, its
// test.conf rewritten for each.
class SaneTestBackend {
 public:
  explicit SaneTestBackend(const std::string& conf) {
    static TempFolder dir;
    TempFolder::WriteText(dir / "dll.conf", "test\n");
    TempFolder::WriteText(dir / "test.conf", "number_of_devices 2\n" + conf);
    setenv("SANE_CONFIG_DIR", dir.Path().c_str(), 1);
    SaneShutdown();
    started = SaneStartup();
  }
  ~SaneTestBackend() { SaneShutdown(); }
  bool started = false;
};

// Passes a real session on, keeping the geometry of each frame it starts.
class RecordingSession : public TScanSession {
 public:
  RecordingSession(std::unique_ptr<TScanSession> inner, std::vector<TScanFrameParams>& seen)
      : inner_(std::move(inner)), seen_(seen) {}
  bool StartFrame(TScanFrameParams& p, std::string& e) override {
    const bool ok = inner_->StartFrame(p, e);
    if (ok) seen_.push_back(p);
    return ok;
  }
  int64_t Read(uint8_t* b, size_t n, std::string& e) override { return inner_->Read(b, n, e); }
  void End() override { inner_->End(); }
  bool Resolution(double& x, double& y) override { return inner_->Resolution(x, y); }

 private:
  std::unique_ptr<TScanSession> inner_;
  std::vector<TScanFrameParams>& seen_;
};

// Every pixel of the picture holds `value` (the format's black or white).
bool AllPixels(TIMBitmap& b, bool white) {
  const int32_t w = b.GetWidth();
  for (int32_t y = 0; y < b.GetHeight(); ++y) {
    const uint8_t* row = b.RowPointer(y);
    switch (b.GetPixelFormat()) {
      case im1g:
        for (int32_t x = 0; x < w; ++x)
          if (((row[x >> 3] >> (7 - (x & 7))) & 1) != (white ? 1 : 0)) return false;
        break;
      case im8g:
      case im24RGB: {
        const int32_t n = w * (b.GetPixelFormat() == im8g ? 1 : 3);
        for (int32_t i = 0; i < n; ++i)
          if (row[i] != (white ? 255 : 0)) return false;
        break;
      }
      case im16gray:
      case imRGB48: {
        const int32_t n = w * (b.GetPixelFormat() == im16gray ? 1 : 3);
        for (int32_t i = 0; i < n; ++i) {
          uint16_t v;
          std::memcpy(&v, row + 2 * i, 2);
          if (v != (white ? 65535 : 0)) return false;
        }
        break;
      }
      default:
        return false;
    }
  }
  return true;
}

TEST(SaneScan, EachModeDepthAndScannerKindGivesThePictureTheDeviceDescribed) {
  struct Case {
    const char* what;
    int32_t pixelType;  // the settings' TWAIN pixel type
    int32_t depth;
    const char* conf;
    TIMPixelFormatKind format;
    size_t frames;
  };
  const Case cases[] = {
      {"gray 8", 1, 8, "", im8g, 1},
      {"gray 16", 1, 16, "", im16gray, 1},
      {"line art (gray at 1 bit)", 0, 0, "", im1g, 1},
      {"gray 1 bit", 1, 1, "", im1g, 1},
      {"colour 8", 2, 8, "", im24RGB, 1},
      {"colour 16", 2, 16, "", imRGB48, 1},
      {"three-pass colour 8", 2, 8, "three-pass true\nthree-pass-order GBR\n", im24RGB, 3},
      {"three-pass colour 16", 2, 16, "three-pass true\n", imRGB48, 3},
      {"hand scanner, gray", 1, 8, "hand-scanner true\n", im8g, 1},
      {"hand scanner, three-pass", 2, 8, "hand-scanner true\nthree-pass true\n", im24RGB, 3},
  };
  for (const Case& c : cases) {
    for (bool white : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (white ? ", white" : ", black"));
      SaneTestBackend backend(std::string(c.conf) + "test-picture \"" + (white ? "Solid white" : "Solid black") +
                              "\"\n");
      ASSERT_TRUE(backend.started);
      std::vector<TScanFrameParams> seen;
      TScanDeviceSource source = SaneDeviceSource();
      auto open = source.Open;
      source.Open = [&](const std::string& device, const TScanRequest& request, std::string& error) {
        std::unique_ptr<TScanSession> session = open(device, request, error);
        return session ? std::make_unique<RecordingSession>(std::move(session), seen) : nullptr;
      };
      IIMWiaDevMgr* manager = CreateScanDeviceManager(source);
      std::vector<std::string> names;
      manager->GetDeviceNames(names);
      ASSERT_EQ(names, (std::vector<std::string>{"test:0", "test:1"}));

      TIMTWainParams settings(nullptr);
      settings.XResolution.Add(20);
      settings.PixelType.Add(c.pixelType);
      if (c.depth) settings.BitDepth.Add(c.depth);
      TIMBitmap picture;
      TScanReport report;
      EXPECT_EQ(manager->Acquire(1, ScanRequestFromParams(settings), {}, picture, report), S_OK) << report.Error;
      EXPECT_EQ(report.DpiX, 20);
      EXPECT_EQ(report.DpiY, 20);
      manager->Release();
      ASSERT_EQ(seen.size(), c.frames);
      const TScanFrameParams& p = seen[0];
      EXPECT_EQ(picture.GetPixelFormat(), c.format);
      EXPECT_EQ(picture.GetWidth(), p.PixelsPerLine);
      if (p.Lines >= 0) {
        EXPECT_EQ(picture.GetHeight(), p.Lines);
      } else {
        EXPECT_GT(picture.GetHeight(), 0) << "a hand scanner's height is known at the end";
      }
      if (std::strstr(c.conf, "hand-scanner")) {
        EXPECT_EQ(p.Lines, -1);
      }
      // 80 mm of the default area at 20 dpi, or a hand scanner's 11 cm.
      EXPECT_EQ(p.PixelsPerLine, std::strstr(c.conf, "hand-scanner") ? 86 : 62);
      EXPECT_TRUE(AllPixels(picture, white));
    }
  }
}

TEST(SaneScan, ScanAreaAndResolutionComeFromTheSettings) {
  SaneTestBackend backend("test-picture \"Solid white\"\n");
  ASSERT_TRUE(backend.started);
  TImagingIO io;
  TIMTWainParams& settings = io.ScannerParams();
  settings.XResolution.Add(50);
  settings.AcquireFrameEnabled = true;
  settings.AcquireFrameLeft = 0.5;
  settings.AcquireFrameTop = 1;
  settings.AcquireFrameRight = 2.5;   // 2 inches wide: 100 pixels
  settings.AcquireFrameBottom = 2;    // 1 inch high: 50 lines
  CoRegisterClass(CLSID_WiaDevMgr, {});
  RegisterScanDeviceManagerClass();
  ASSERT_TRUE(io.AcquireFromScanner(0)) << io.GetWia()->LastError;
  EXPECT_EQ(io.WorkBitmap()->GetWidth(), 100);
  EXPECT_EQ(io.Parameters().Width, 100);
  EXPECT_EQ(io.Parameters().DpiX, 50);
  EXPECT_EQ(io.Parameters().DpiY, 50);
  // Millimetres travel as 16.16 fixed point, so an edge may gain a line.
  EXPECT_NEAR(io.WorkBitmap()->GetHeight(), 50, 1);
  // A right edge left open runs to the end of the glass (200 mm here):
  // 187.3 mm at 50 dpi.
  settings.AcquireFrameRight = -1;
  ASSERT_TRUE(io.AcquireFromScanner(0)) << io.GetWia()->LastError;
  EXPECT_EQ(io.WorkBitmap()->GetWidth(), 368);
  UnregisterScanDeviceManagerClass();
}

TEST(SaneScan, CancelFromProgressLeavesThePictureAndAHandlerMayTakeTheScan) {
  SaneTestBackend backend("test-picture \"Solid black\"\nresolution 10\n");
  ASSERT_TRUE(backend.started);
  RegisterScanDeviceManagerClass();
  TImagingIO io;
  io.WorkBitmap()->AllocateImage(5, 4, im24RGB);
  ASSERT_TRUE(io.GetWia()->HasDeviceManager());
  ASSERT_EQ(io.GetWia()->DeviceCount(), 2);

  int progressCalls = 0;
  io.OnProgress = [&](TObject*, int32_t) {
    ++progressCalls;
    io.AbortFlag = 1;
  };
  EXPECT_FALSE(io.AcquireFromScanner(0));
  EXPECT_EQ(progressCalls, 1);
  EXPECT_EQ(io.GetWia()->LastError, "cancelled");
  EXPECT_EQ(io.WorkBitmap()->GetWidth(), 5);
  EXPECT_EQ(io.WorkBitmap()->GetPixelFormat(), im24RGB);

  io.AbortFlag = 0;
  io.OnProgress = nullptr;
  int32_t handedWidth = 0;
  io.OnAcquireBitmap = [&](TObject*, TIMBitmap* scanned, bool& Handled) {
    handedWidth = scanned->GetWidth();
    Handled = true;
  };
  EXPECT_TRUE(io.AcquireFromScanner(0));
  EXPECT_EQ(handedWidth, 31);  // 80 mm at 10 dpi
  EXPECT_EQ(io.WorkBitmap()->GetWidth(), 5) << "the handler took the picture";

  io.OnAcquireBitmap = nullptr;
  EXPECT_TRUE(io.AcquireFromScanner(0));
  EXPECT_EQ(io.WorkBitmap()->GetWidth(), 31);
  EXPECT_EQ(io.WorkBitmap()->GetPixelFormat(), im8g);
  EXPECT_TRUE(AllPixels(*io.WorkBitmap(), false));

  EXPECT_FALSE(io.AcquireFromScanner(2));
  UnregisterScanDeviceManagerClass();
}

}  // namespace

}  // namespace sanescan_test
