#include "platform/console.h"

#include <cerrno>

#include "platform/files.h"
#include "platform/sysutils.h"

TConsoleWriter::TConsoleWriter(std::FILE* stream, std::string codeset)
    : stream_(stream), codeset_(std::move(codeset)) {}

std::string TConsoleWriter::Convert(std::string_view text) const { return Utf8ToCharset(text, codeset_); }

void TConsoleWriter::Put(const std::string& bytes) {
  errno = 0;
  bool ok = stream_ != nullptr;
  if (ok && !bytes.empty()) ok = std::fwrite(bytes.data(), 1, bytes.size(), stream_) == bytes.size();
  if (ok) ok = std::fflush(stream_) == 0;
  if (!ok) {
    int err = errno ? errno : EIO;
    if (stream_) std::clearerr(stream_);
    throw EInOutError("I/O error " + std::to_string(err) + " (" + SysErrorMessage(err) + ")");
  }
}

void TConsoleWriter::Write(std::string_view text) { Put(Convert(text)); }

void TConsoleWriter::WriteLine(std::string_view text) { Put(Convert(text) + "\n"); }

TConsoleWriter& StdOut() {
  static TConsoleWriter writer(stdout);
  return writer;
}

std::string ToConsole(std::string_view text) { return Utf8ToCharset(text, LocaleCodeset()); }
