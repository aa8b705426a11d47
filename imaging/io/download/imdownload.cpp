// The one file that talks to libcurl.
#include "imaging/io/download/imdownload.h"

#include <curl/curl.h>

#include <cstdlib>
#include <mutex>

#include "imaging/model/core/imutils.h"
#include "platform/classes.h"

namespace {

thread_local std::string tLastError;

void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct TTransfer {
  TMemoryStream* Stream = nullptr;
  const TIMProgressEvent* Progress = nullptr;
  TObject* Sender = nullptr;
  std::atomic<uint8_t>* Abort = nullptr;
  int64_t MaxBytes = 0;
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
  if (t.Progress && *t.Progress && curl_easy_getinfo(t.Curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total) == CURLE_OK &&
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
  InitCurlOnce();
  CURL* curl = curl_easy_init();
  if (!curl) return Fail("curl-init");
  struct TCleanup {
    CURL* c;
    ~TCleanup() { curl_easy_cleanup(c); }
  } cleanup{curl};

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
  t.Curl = curl;

  curl_easy_setopt(curl, CURLOPT_URL, full.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https,ftp");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, static_cast<long>(Limits.MaxRedirects));
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!Limits.CaFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, Limits.CaFile.c_str());
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(Limits.ConnectTimeoutSeconds));
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(Limits.LowSpeedSeconds));
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "Mozilla/4.0 (compatible)");
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(Limits.MaxBytes));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, XferInfo);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  if (!a.User.empty() || !a.Password.empty()) {
    curl_easy_setopt(curl, CURLOPT_USERNAME, a.User.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, a.Password.c_str());
    // Credentials of the address stay with its own host across redirects.
    curl_easy_setopt(curl, CURLOPT_UNRESTRICTED_AUTH, 0L);
  }
  if (!Proxy.empty()) {
    curl_easy_setopt(curl, CURLOPT_PROXY, Proxy.c_str());
    // The proxy given is used for every host, whatever NO_PROXY says.
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "");
    if (!ProxyUser.empty() || !ProxyPassword.empty()) {
      curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, ProxyUser.c_str());
      curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, ProxyPassword.c_str());
    }
  } else {
    curl_easy_setopt(curl, CURLOPT_PROXY, "");  // no proxy from the environment either
  }

  const CURLcode rc = curl_easy_perform(curl);
  if (a.Kind == 3) {
    const size_t dot = a.Path.rfind('.');
    const size_t slash = a.Path.rfind('/');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
      ContentType = a.Path.substr(dot + 1, 10);
  } else {
    char* type = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type) {
      const std::string s(type);
      const size_t p = s.find('/');
      if (p != std::string::npos) ContentType = s.substr(p + 1);
    }
  }
  if (t.Aborted) return Fail("aborted");
  if (t.SizeCapHit || rc == CURLE_FILESIZE_EXCEEDED) return Fail("size-cap");
  if (rc == CURLE_PARTIAL_FILE) return Fail("partial");
  if (rc != CURLE_OK) return Fail(curl_easy_strerror(rc));
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  if (a.Kind != 3 && status >= 400) return Fail("status-" + std::to_string(status));
  return true;
}

const std::string& LastDownloadError() { return tLastError; }
