// Downloads from local HTTP and HTTPS servers started by the test on
// 127.0.0.1 (python3's http.server; the certificate is made by openssl).
#include "imaging/io/download/imdownload.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/classes.h"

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

const char* const kServer = R"PY(
import http.server, ssl, sys, time, os
class H(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    def log_message(self, *a): pass
    def send_body(self, body, ctype="image/x-test", length=None):
        self.send_response(200)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(body) if length is None else length))
        self.end_headers()
        self.wfile.write(body)
    def do_GET(self):
        body = bytes(range(256)) * 1024
        if self.path == "/img":
            self.send_body(body)
        elif self.path == "/redirect":
            self.send_response(302); self.send_header("Location", "/img")
            self.send_header("Content-Length", "0"); self.end_headers()
        elif self.path == "/loop":
            self.send_response(302); self.send_header("Location", "/loop")
            self.send_header("Content-Length", "0"); self.end_headers()
        elif self.path == "/short":
            self.send_body(body[:1000], length=5000); self.close_connection = True
        elif self.path == "/slow":
            self.send_response(200); self.send_header("Content-Length", "100"); self.end_headers()
            self.wfile.write(b"x" * 10); self.wfile.flush(); time.sleep(4)
        else:
            self.send_response(404); self.send_header("Content-Length", "9"); self.end_headers()
            self.wfile.write(b"not found")
srv = http.server.ThreadingHTTPServer(("127.0.0.1", 0), H)
if len(sys.argv) > 2:
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(sys.argv[2], sys.argv[3])
    srv.socket = ctx.wrap_socket(srv.socket, server_side=True)
tmp = sys.argv[1] + ".tmp"
open(tmp, "w").write(str(srv.server_address[1]))
os.rename(tmp, sys.argv[1])
srv.serve_forever()
)PY";

// A server process of this test; stopped by its own process id.
class LocalServer {
 public:
  LocalServer(const fs::path& dir, bool tls) {
    const fs::path script = dir / "server.py";
    std::ofstream(script) << kServer;
    const fs::path portFile = dir / (tls ? "tls.port" : "plain.port");
    pid_ = fork();
    if (pid_ == 0) {
      if (tls)
        execlp("python3", "python3", script.c_str(), portFile.c_str(), (dir / "cert.pem").c_str(),
               (dir / "key.pem").c_str(), nullptr);
      else
        execlp("python3", "python3", script.c_str(), portFile.c_str(), nullptr);
      _exit(127);
    }
    for (int i = 0; i < 200 && !fs::exists(portFile); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::ifstream(portFile) >> port_;
  }
  ~LocalServer() {
    if (pid_ > 0) kill(pid_, SIGTERM);
  }
  int Port() const { return port_; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

class DownloadServers : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new fs::path(fs::temp_directory_path() / ("qrcl_download_" + std::to_string(getpid())));
    fs::create_directories(*dir_);
    const std::string cmd = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1"
                            " -addext subjectAltName=IP:127.0.0.1 -keyout " +
                            (*dir_ / "key.pem").string() + " -out " + (*dir_ / "cert.pem").string() +
                            " >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << "openssl is needed (scripts/install-deps.sh)";
    plain_ = new LocalServer(*dir_, false);
    tls_ = new LocalServer(*dir_, true);
    ASSERT_GT(plain_->Port(), 0) << "python3 is needed (scripts/install-deps.sh)";
    ASSERT_GT(tls_->Port(), 0);
  }
  static void TearDownTestSuite() {
    delete plain_;
    delete tls_;
    fs::remove_all(*dir_);
    delete dir_;
  }
  static std::string Http(const std::string& path) {
    return "http://127.0.0.1:" + std::to_string(plain_->Port()) + path;
  }
  static std::string Https(const std::string& path) {
    return "https://127.0.0.1:" + std::to_string(tls_->Port()) + path;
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
