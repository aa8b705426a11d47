#pragma once
// Downloads of images from web and FTP addresses into memory.

#include <atomic>
#include <cstdint>
#include <string>

#include "imaging/model/core/imdefs.h"

class TMemoryStream;
class TObject;

// The parts of an address as the downloader reads them: Kind 1 HTTP,
// 2 HTTPS, 3 FTP; Path begins with "/".
struct TDownloadAddress {
  int32_t Kind = 0;
  std::string Host;
  int32_t Port = 0;
  std::string Path;
  std::string User;
  std::string Password;
};

// Splits Url. False for an unknown scheme, no "/" after the host, or a
// "user@host" part without ":" between user and password. A port that is
// not a number is 80.
bool ParseDownloadAddress(const std::string& Url, TDownloadAddress& Address);

// Limits of one transfer. CaFile: a certificate bundle to trust instead of
// the system's (empty: the system's).
struct TDownloadLimits {
  int64_t MaxBytes = int64_t(256) << 20;
  int32_t ConnectTimeoutSeconds = 30;
  int32_t LowSpeedSeconds = 60;  // slower than 1 byte/s for this long ends the transfer
  int32_t MaxRedirects = 10;
  std::string CaFile;
};

// Downloads Url into Stream (appended). Certificates and host names are
// verified; the proxy's user and password go only to the proxy; redirects
// only to http and https. Progress (may be empty) receives the percentage
// when the length is known. A non-zero *Abort stops the transfer. ContentType
// receives the media subtype ("jpeg" of "image/jpeg"), for FTP the path's
// extension. True only when the whole body arrived with a status below 400.
bool DownloadToStream(const std::string& Url, TMemoryStream& Stream, const std::string& Proxy,
                      const std::string& ProxyUser, const std::string& ProxyPassword,
                      const TIMProgressEvent& Progress, TObject* Sender, std::atomic<uint8_t>* Abort,
                      std::string& ContentType, const TDownloadLimits& Limits = TDownloadLimits());

// Why the last DownloadToStream of this thread failed ("" after success):
// "address", "status-404", "aborted", "size-cap", "partial", or libcurl's text.
const std::string& LastDownloadError();
