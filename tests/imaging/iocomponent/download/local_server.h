// A local HTTP or HTTPS server for download tests: python3's http.server on
// 127.0.0.1, started by the test in its own process and stopped by its id.
// Paths: /img (256 KiB of the byte pattern 0..255), /redirect (to /img),
// /loop (redirects to itself), /short (fewer bytes than announced), /slow,
// /file/NAME (the file NAME of the server's folder), anything else 404.
// Asked as a proxy it serves the address's path; under /proxyauth/ only
// with the proxy user "puser" and password "ppass".
#pragma once

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace localserver {

namespace fs = std::filesystem;

const char* const kServer = R"PY(
import http.server, ssl, sys, time, os, base64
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
        if self.path.startswith("http://"):
            # A request to this server as a proxy: the address's own path,
            # and under /proxyauth/ the proxy's user and password must come.
            self.path = "/" + self.path.split("/", 3)[3]
            if self.path.startswith("/proxyauth/"):
                want = "Basic " + base64.b64encode(b"puser:ppass").decode()
                if self.headers.get("Proxy-Authorization") != want:
                    self.send_response(407); self.send_header("Content-Length", "0"); self.end_headers()
                    return
                self.path = self.path[len("/proxyauth"):]
        if self.path.startswith("/file/"):
            name = os.path.join(os.path.dirname(sys.argv[1]), os.path.basename(self.path))
            if os.path.isfile(name):
                self.send_body(open(name, "rb").read())
                return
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
    // python3 takes seconds to start on a busy machine; 30 s before the
    // test gives up on its server.
    for (int i = 0; i < 600 && !fs::exists(portFile); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::ifstream(portFile) >> port_;
  }
  ~LocalServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  int Port() const { return port_; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace localserver

using localserver::LocalServer;
