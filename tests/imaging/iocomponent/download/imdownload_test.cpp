// Downloads from local HTTP and HTTPS servers started by the test on
// 127.0.0.1 (python3's http.server, with the committed test certificate).
// Each test runs in a process of its own, so a server starts only when a
// test of the process first asks for its address.
#include "imaging/iocomponent/download/imdownload.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/classes.h"
#include "tests/imaging/iocomponent/download/local_server.h"
#include "tests/imaging/iocomponent/download/test_certificate.h"

namespace imdownload_test {

namespace {

namespace fs = std::filesystem;

TEST(DownloadAddress, SplitsTheAddress) {
  struct Case {
    const char* url;
    bool ok;
    int kind;
    const char* host;
    int port;
    const char* path;
    const char* user;
    const char* password;
  } cases[] = {
      {"http://example.org/a/b.jpg", true, 1, "example.org", 80, "/a/b.jpg", "", ""},
      {"https://example.org:8443/x.png", true, 2, "example.org", 8443, "/x.png", "", ""},
      {"https://example.org/x.png", true, 2, "example.org", 443, "/x.png", "", ""},
      {"ftp://bob:secret@files.org/pub/p.tif", true, 3, "files.org", 21, "/pub/p.tif", "bob", "secret"},
      {"http://example.org:abc/x", true, 1, "example.org", 80, "/x", "", ""},
      {"http://example.org", false, 0, "", 0, "", "", ""},
      {"http://bob@example.org/x", false, 0, "", 0, "", "", ""},
      {"gopher://example.org/x", false, 0, "", 0, "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    TDownloadAddress a;
    ASSERT_EQ(ParseDownloadAddress(c.url, a), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(a.Kind, c.kind);
    EXPECT_EQ(a.Host, c.host);
    EXPECT_EQ(a.Port, c.port);
    EXPECT_EQ(a.Path, c.path);
    EXPECT_EQ(a.User, c.user);
    EXPECT_EQ(a.Password, c.password);
  }
}

class DownloadServers : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new fs::path(fs::temp_directory_path() / ("qrcl_download_" + std::to_string(getpid())));
    fs::create_directories(*dir_);
    std::ofstream(*dir_ / "cert.pem") << localserver::kTestCertificate;
    std::ofstream(*dir_ / "key.pem") << localserver::kTestKey;
  }
  static void TearDownTestSuite() {
    delete plain_;
    delete tls_;
    plain_ = nullptr;
    tls_ = nullptr;
    fs::remove_all(*dir_);
    delete dir_;
  }
  static int Port(LocalServer*& server, bool tls) {
    if (!server) server = new LocalServer(*dir_, tls);
    EXPECT_GT(server->Port(), 0) << "python3 is needed (scripts/install-deps.sh)";
    return server->Port();
  }
  static std::string Http(const std::string& path) {
    return "http://127.0.0.1:" + std::to_string(Port(plain_, false)) + path;
  }
  static std::string Https(const std::string& path) {
    return "https://127.0.0.1:" + std::to_string(Port(tls_, true)) + path;
  }
  static TDownloadLimits Trusting() {
    TDownloadLimits l;
    l.CaFile = (*dir_ / "cert.pem").string();
    return l;
  }
  static bool Get(const std::string& url, TMemoryStream& s, const TDownloadLimits& l = TDownloadLimits(),
                  std::atomic<uint8_t>* abort = nullptr, const TIMProgressEvent& p = {}) {
    std::string type;
    return DownloadToStream(url, s, "", "", "", p, nullptr, abort, type, l);
  }
  static fs::path* dir_;
  static LocalServer* plain_;
  static LocalServer* tls_;
};
fs::path* DownloadServers::dir_ = nullptr;
LocalServer* DownloadServers::plain_ = nullptr;
LocalServer* DownloadServers::tls_ = nullptr;

bool IsPattern(const TMemoryStream& s, int64_t n) {
  for (int64_t i = 0; i < n; ++i)
    if (s.Memory()[i] != static_cast<uint8_t>(i & 255)) return false;
  return true;
}

TEST_F(DownloadServers, WholeBodyWithProgressAndType) {
  TMemoryStream s;
  std::vector<int32_t> seen;
  std::string type;
  ASSERT_TRUE(DownloadToStream(Http("/img"), s, "", "", "", [&](TObject*, int32_t p) { seen.push_back(p); },
                               nullptr, nullptr, type));
  EXPECT_EQ(s.GetSize(), 256 * 1024);
  EXPECT_TRUE(IsPattern(s, s.GetSize()));
  EXPECT_EQ(type, "x-test");
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), 100);
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_LE(seen[i - 1], seen[i]);
}

TEST_F(DownloadServers, FailuresReportFalse) {
  struct Case {
    std::string path;
    std::string error;
  } cases[] = {{"/missing", "status-404"}, {"/loop", ""}, {"/short", "partial"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    TMemoryStream s;
    EXPECT_FALSE(Get(Http(c.path), s));
    if (!c.error.empty()) {
      EXPECT_EQ(LastDownloadError(), c.error);
    }
  }
}

TEST_F(DownloadServers, FollowsRedirect) {
  TMemoryStream s;
  ASSERT_TRUE(Get(Http("/redirect"), s)) << LastDownloadError();
  EXPECT_EQ(s.GetSize(), 256 * 1024);
}

TEST_F(DownloadServers, AbortFromProgressStops) {
  TMemoryStream s;
  std::atomic<uint8_t> abort{0};
  EXPECT_FALSE(Get(Http("/img"), s, TDownloadLimits(), &abort, [&](TObject*, int32_t) { abort = 1; }));
  EXPECT_EQ(LastDownloadError(), "aborted");
  EXPECT_LT(s.GetSize(), 256 * 1024);
}

TEST_F(DownloadServers, SizeCapAndSlowServerFail) {
  TDownloadLimits capped;
  capped.MaxBytes = 1000;
  TMemoryStream s1;
  EXPECT_FALSE(Get(Http("/img"), s1, capped));
  EXPECT_EQ(LastDownloadError(), "size-cap");
  EXPECT_LE(s1.GetSize(), 1000);

  TDownloadLimits impatient;
  impatient.LowSpeedSeconds = 1;
  TMemoryStream s2;
  EXPECT_FALSE(Get(Http("/slow"), s2, impatient));
}

TEST_F(DownloadServers, HttpsVerifiesTheCertificate) {
  TMemoryStream refused;
  EXPECT_FALSE(Get(Https("/img"), refused));  // self-signed: not trusted by the system
  EXPECT_NE(LastDownloadError(), "");
  TMemoryStream trusted;
  ASSERT_TRUE(Get(Https("/img"), trusted, Trusting())) << LastDownloadError();
  EXPECT_EQ(trusted.GetSize(), 256 * 1024);
}

}  // namespace

}  // namespace imdownload_test
