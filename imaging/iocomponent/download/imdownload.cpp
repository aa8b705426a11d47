// The one file that talks to libcurl, which it loads on the first download
// rather than linking it: the library brings some twenty-five others of its
// own (TLS, Kerberos, LDAP) that a program showing a picture need not load.
#include "imaging/iocomponent/download/imdownload.h"

#include <curl/curl.h>

#include <cstdlib>
#include <mutex>

#include "imaging/model/core/imutils.h"
#include "platform/classes.h"
#include "platform/sharedlibrary.h"

namespace {

thread_local std::string tLastError;

// The entry points used, resolved when the library is first loaded.
struct TCurl {
  CURLcode (*GlobalInit)(long) = nullptr;
  CURL* (*EasyInit)() = nullptr;
  void (*EasyCleanup)(CURL*) = nullptr;
  CURLcode (*EasySetopt)(CURL*, CURLoption, ...) = nullptr;
  CURLcode (*EasyPerform)(CURL*) = nullptr;
  CURLcode (*EasyGetinfo)(CURL*, CURLINFO, ...) = nullptr;
  const char* (*EasyStrerror)(CURLcode) = nullptr;
};

// The library, loaded and initialised once (from any thread); null when it
// or an entry point is missing.
const TCurl* Curl() {
  static const TCurl* loaded = []() -> const TCurl* {
    void* library = OpenSharedLibrary("libcurl.so.4");
    if (!library) return nullptr;
    static TCurl entries;
    if (!ResolveEntry(library, "curl_global_init", entries.GlobalInit) ||
        !ResolveEntry(library, "curl_easy_init", entries.EasyInit) ||
        !ResolveEntry(library, "curl_easy_cleanup", entries.EasyCleanup) ||
        !ResolveEntry(library, "curl_easy_setopt", entries.EasySetopt) ||
        !ResolveEntry(library, "curl_easy_perform", entries.EasyPerform) ||
        !ResolveEntry(library, "curl_easy_getinfo", entries.EasyGetinfo) ||
        !ResolveEntry(library, "curl_easy_strerror", entries.EasyStrerror))
      return nullptr;
    entries.GlobalInit(CURL_GLOBAL_DEFAULT);
    return &entries;
  }();
  return loaded;
}

struct TTransfer {
  TMemoryStream* Stream = nullptr;
  const TIMProgressEvent* Progress = nullptr;
  TObject* Sender = nullptr;
  std::atomic<uint8_t>* Abort = nullptr;
  int64_t MaxBytes = 0;
  const TCurl* Lib = nullptr;
  CURL* Curl = nullptr;
  bool SizeCapHit = false;
  bool Aborted = false;
};

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  auto& t = *static_cast<TTransfer*>(user);
  const size_t n = size * count;
  if (t.Abort && t.Abort->load() != 0) {
    t.Aborted = true;
    return 0;  // libcurl ends the transfer with a write error
  }
  if (t.Stream->GetSize() + static_cast<int64_t>(n) > t.MaxBytes) {
    t.SizeCapHit = true;
    return 0;
  }
  t.Stream->Seek(0, TSeekOrigin::soEnd);
  if (t.Stream->Write(data, static_cast<int64_t>(n)) != static_cast<int64_t>(n)) return 0;
  curl_off_t total = -1;
  if (t.Progress && *t.Progress && t.Lib->EasyGetinfo(t.Curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total) == CURLE_OK &&
      total > 0) {
    const int64_t pct = t.Stream->GetSize() * 100 / total;
    (*t.Progress)(t.Sender, static_cast<int32_t>(pct > 100 ? 100 : pct));
  }
  // The caller may have asked to stop from its progress handler.
  if (t.Abort && t.Abort->load() != 0) t.Aborted = true;
  return n;
}

// Lets an abort end a transfer that is waiting for data.
int XferInfo(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto& t = *static_cast<TTransfer*>(user);
  if (t.Abort && t.Abort->load() != 0) {
    t.Aborted = true;
    return 1;
  }
  return 0;
}

bool Fail(const std::string& why) {
  tLastError = why;
  return false;
}

}  // namespace

bool ParseDownloadAddress(const std::string& Url, TDownloadAddress& Address) {
  Address = TDownloadAddress();
  const int32_t kind = UrlProtocolKind(Url);
  size_t prefix = 0;
  switch (kind) {
    case 1: prefix = 7; break;
    case 2: prefix = 8; break;
    case 3: prefix = 6; break;
    default: return false;
  }
  const std::string rest = Url.substr(prefix);
  const size_t slash = rest.find('/');
  if (slash == std::string::npos || slash == 0) return false;
  std::string host = rest.substr(0, slash);
  Address.Path = rest.substr(slash);
  const size_t at = host.find('@');
  if (at != std::string::npos) {
    const size_t colon = host.find(':');
    if (colon == std::string::npos) return false;
    // The password runs from the first ":" to the "@"; a ":" only after the
    // "@" leaves an empty user and password.
    if (colon < at) {
      Address.User = host.substr(0, colon);
      Address.Password = host.substr(colon + 1, at - colon - 1);
    }
    host = host.substr(at + 1);
  }
  const size_t colon = host.find(':');
  if (colon != std::string::npos) {
    const std::string port = host.substr(colon + 1);
    char* end = nullptr;
    const long v = port.empty() ? 0 : std::strtol(port.c_str(), &end, 10);
    Address.Port = (port.empty() || *end != 0 || v < 1 || v > 65535) ? 80 : static_cast<int32_t>(v);
    host = host.substr(0, colon);
  } else {
    Address.Port = kind == 1 ? 80 : kind == 2 ? 443 : 21;
  }
  Address.Host = host;
  Address.Kind = kind;
  return !host.empty();
}

bool DownloadToStream(const std::string& Url, TMemoryStream& Stream, const std::string& Proxy,
                      const std::string& ProxyUser, const std::string& ProxyPassword,
                      const TIMProgressEvent& Progress, TObject* Sender, std::atomic<uint8_t>* Abort,
                      std::string& ContentType, const TDownloadLimits& Limits) {
  tLastError.clear();
  ContentType.clear();
  TDownloadAddress a;
  if (!ParseDownloadAddress(Url, a)) return Fail("address");
  const TCurl* lib = Curl();
  if (!lib) return Fail("curl-load");
  CURL* curl = lib->EasyInit();
  if (!curl) return Fail("curl-init");
  struct TCleanup {
    const TCurl* lib;
    CURL* c;
    ~TCleanup() { lib->EasyCleanup(c); }
  } cleanup{lib, curl};

  static const char* const kSchemes[] = {"", "http://", "https://", "ftp://"};
  // Host names with characters that would change the address are refused.
  if (a.Host.find_first_of("/?#@ \t\r\n") != std::string::npos) return Fail("address");
  const std::string full = std::string(kSchemes[a.Kind]) + a.Host + ":" + std::to_string(a.Port) + a.Path;

  TTransfer t;
  t.Stream = &Stream;
  t.Progress = &Progress;
  t.Sender = Sender;
  t.Abort = Abort;
  t.MaxBytes = Limits.MaxBytes;
  t.Lib = lib;
  t.Curl = curl;

  lib->EasySetopt(curl, CURLOPT_URL, full.c_str());
  lib->EasySetopt(curl, CURLOPT_PROTOCOLS_STR, "http,https,ftp");
  lib->EasySetopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  lib->EasySetopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  lib->EasySetopt(curl, CURLOPT_MAXREDIRS, static_cast<long>(Limits.MaxRedirects));
  lib->EasySetopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  lib->EasySetopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!Limits.CaFile.empty()) lib->EasySetopt(curl, CURLOPT_CAINFO, Limits.CaFile.c_str());
  lib->EasySetopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(Limits.ConnectTimeoutSeconds));
  lib->EasySetopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  lib->EasySetopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(Limits.LowSpeedSeconds));
  lib->EasySetopt(curl, CURLOPT_NOSIGNAL, 1L);
  lib->EasySetopt(curl, CURLOPT_USERAGENT, "Mozilla/4.0 (compatible)");
  lib->EasySetopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(Limits.MaxBytes));
  lib->EasySetopt(curl, CURLOPT_WRITEFUNCTION, WriteBody);
  lib->EasySetopt(curl, CURLOPT_WRITEDATA, &t);
  lib->EasySetopt(curl, CURLOPT_XFERINFOFUNCTION, XferInfo);
  lib->EasySetopt(curl, CURLOPT_XFERINFODATA, &t);
  lib->EasySetopt(curl, CURLOPT_NOPROGRESS, 0L);
  if (!a.User.empty() || !a.Password.empty()) {
    lib->EasySetopt(curl, CURLOPT_USERNAME, a.User.c_str());
    lib->EasySetopt(curl, CURLOPT_PASSWORD, a.Password.c_str());
    // Credentials of the address stay with its own host across redirects.
    lib->EasySetopt(curl, CURLOPT_UNRESTRICTED_AUTH, 0L);
  }
  if (!Proxy.empty()) {
    lib->EasySetopt(curl, CURLOPT_PROXY, Proxy.c_str());
    // The proxy given is used for every host, whatever NO_PROXY says.
    lib->EasySetopt(curl, CURLOPT_NOPROXY, "");
    if (!ProxyUser.empty() || !ProxyPassword.empty()) {
      lib->EasySetopt(curl, CURLOPT_PROXYUSERNAME, ProxyUser.c_str());
      lib->EasySetopt(curl, CURLOPT_PROXYPASSWORD, ProxyPassword.c_str());
    }
  } else {
    lib->EasySetopt(curl, CURLOPT_PROXY, "");  // no proxy from the environment either
  }

  const CURLcode rc = lib->EasyPerform(curl);
  if (a.Kind == 3) {
    const size_t dot = a.Path.rfind('.');
    const size_t slash = a.Path.rfind('/');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
      ContentType = a.Path.substr(dot + 1, 10);
  } else {
    char* type = nullptr;
    if (lib->EasyGetinfo(curl, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type) {
      const std::string s(type);
      const size_t p = s.find('/');
      if (p != std::string::npos) ContentType = s.substr(p + 1);
    }
  }
  if (t.Aborted) return Fail("aborted");
  if (t.SizeCapHit || rc == CURLE_FILESIZE_EXCEEDED) return Fail("size-cap");
  if (rc == CURLE_PARTIAL_FILE) return Fail("partial");
  if (rc != CURLE_OK) return Fail(lib->EasyStrerror(rc));
  long status = 0;
  lib->EasyGetinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  if (a.Kind != 3 && status >= 400) return Fail("status-" + std::to_string(status));
  return true;
}

const std::string& LastDownloadError() { return tLastError; }
