// Loads of internet addresses through the I/O component, from a local HTTP
// server started by the test on 127.0.0.1.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "imaging/iocomponent/imagingio.h"
#include "imaging/io/iofilekinds.h"
#include "tests/imaging/io/codec_test_support.h"
#include "tests/imaging/iocomponent/download/local_server.h"
#include "tests/support/outside_tools.h"

namespace webload_test {

namespace {

namespace fs = std::filesystem;

class WebLoad : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new fs::path(fs::temp_directory_path() / ("qrcl_webload_" + std::to_string(getpid())));
    fs::create_directories(*dir_);
    // A picture the server hands out, and bytes no format reads.
    TImagingIO io;
    io.WorkBitmap()->AssignFrom(*MakeRgb(12, 7, [](int32_t x, int32_t y) { return Rgb(x * 20, y * 30, 77); }));
    TMemoryStream png;
    io.SavePngToStream(png);
    WriteFileBytes((*dir_ / "pic.png").string(), BytesOf(png));
    WriteFileBytes((*dir_ / "text.txt").string(), Bytes(500, 'x'));
    server_ = new LocalServer(*dir_, false);
    ASSERT_GT(server_->Port(), 0) << "python3 is needed (scripts/install-deps.sh)";
  }
  static void TearDownTestSuite() {
    delete server_;
    fs::remove_all(*dir_);
    delete dir_;
  }
  static std::string Url(const std::string& path) { return "http://127.0.0.1:" + std::to_string(server_->Port()) + path; }
  static std::string Proxy() { return "127.0.0.1:" + std::to_string(server_->Port()); }

  // A component that counts its finish events and records progress.
  struct Loader {
    TImagingIO io;
    int finished = 0;
    std::vector<int32_t> progress;
    Loader() {
      io.OnFinishWork = [this](TObject*) { ++finished; };
      io.OnProgress = [this](TObject*, int32_t p) { progress.push_back(p); };
    }
  };

  static fs::path* dir_;
  static LocalServer* server_;
};
fs::path* WebLoad::dir_ = nullptr;
LocalServer* WebLoad::server_ = nullptr;

TEST_F(WebLoad, AddressLoadsByContent) {
  Loader l;
  l.io.AbortFlag = 1;  // left from an earlier failure: must not stop this load
  l.io.LoadFileByExtension(Url("/file/pic.png"));
  EXPECT_EQ(l.io.AbortFlag.load(), 0);
  EXPECT_EQ(l.finished, 1);
  EXPECT_EQ(l.io.Parameters().FileKind, ioPNG);
  ASSERT_EQ(l.io.WorkBitmap()->Width(), 12);
  ASSERT_EQ(l.io.WorkBitmap()->Height(), 7);
  const TIMRGB p = l.io.WorkBitmap()->GetPixelAsRGB(5, 3);
  EXPECT_EQ(p.Red, 100);
  EXPECT_EQ(p.Green, 90);
  EXPECT_EQ(p.Blue, 77);
  EXPECT_FALSE(l.progress.empty());
}

TEST_F(WebLoad, FailuresSetTheAbortFlagAndFinish) {
  // A missing page, a body no format reads, a transfer cut short, an
  // address without a path and a proxy that wants a password it is not given.
  const std::string cases[] = {Url("/file/none.png"), Url("/file/text.txt"), Url("/short"),
                               "http://127.0.0.1:" + std::to_string(server_->Port()),
                               "http://pictures.invalid/proxyauth/file/pic.png"};
  for (const std::string& url : cases) {
    SCOPED_TRACE(url);
    Loader l;
    l.io.InternetProxy = Proxy();
    l.io.WorkBitmap()->AssignFrom(*MakeRgb(2, 2, [](int32_t, int32_t) { return Rgb(9, 9, 9); }));
    l.io.LoadFromWebAddress(url);
    EXPECT_EQ(l.io.AbortFlag.load(), 1);
    EXPECT_EQ(l.finished, 1);
    EXPECT_EQ(l.io.WorkBitmap()->Width(), 2);
  }
}

TEST_F(WebLoad, ThroughTheProxyWithItsOwnCredentials) {
  // The host does not exist: only the proxy can answer, and it asks for
  // its user and password.
  Loader l;
  l.io.InternetProxy = Proxy();
  l.io.InternetProxyUser = "puser";
  l.io.InternetProxyPassword = "ppass";
  l.io.LoadFileByExtension("http://pictures.invalid/proxyauth/file/pic.png");
  EXPECT_EQ(l.io.AbortFlag.load(), 0);
  EXPECT_EQ(l.finished, 1);
  EXPECT_EQ(l.io.WorkBitmap()->Width(), 12);
}

TEST_F(WebLoad, WorkerThreadLoadsAnAddress) {
  // A lent bitmap and BackgroundMode: the load runs on a worker.
  TIMBitmap lent;
  Loader l;
  l.io.ReplaceWorkBitmap(&lent);
  l.io.BackgroundMode = true;
  l.io.LoadFileByExtension(Url("/file/pic.png"));
  l.io.WaitThreads(false);
  EXPECT_EQ(l.io.AbortFlag.load(), 0);
  EXPECT_EQ(l.finished, 1);
  EXPECT_EQ(lent.Width(), 12);
}

}  // namespace

}  // namespace webload_test
