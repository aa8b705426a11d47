#include "platform/console.h"

#include <cerrno>

#include "platform/files.h"
#include "platform/sysutils.h"

TConsoleWriter::TConsoleWriter(std::FILE* stream, std::string codeset)
    : stream_(stream), codeset_(std::move(codeset)) {}

std::string TConsoleWriter::Convert(std::string_view text) const { return Utf8ToCharset(text, codeset_); }

int TConsoleWriter::PutBytes(const std::string& bytes) {
  errno = 0;
  bool ok = stream_ != nullptr;
  if (ok && !bytes.empty()) ok = std::fwrite(bytes.data(), 1, bytes.size(), stream_) == bytes.size();
  if (ok) ok = std::fflush(stream_) == 0;
  if (ok) return 0;
  const int err = errno ? errno : EIO;
  if (stream_) std::clearerr(stream_);
  return err;
}

void TConsoleWriter::Put(const std::string& bytes) {
  if (const int err = PutBytes(bytes); err != 0)
    throw EInOutError("I/O error " + std::to_string(err) + " (" + SysErrorMessage(err) + ")");
}

int TConsoleWriter::TryWriteLine(std::string_view text) { return PutBytes(Convert(text) + "\n"); }

void TConsoleWriter::Write(std::string_view text) { Put(Convert(text)); }

void TConsoleWriter::WriteLine(std::string_view text) { Put(Convert(text) + "\n"); }

TConsoleWriter& StdOut() {
  static TConsoleWriter writer(stdout);
  return writer;
}
