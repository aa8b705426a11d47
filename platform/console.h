// Console output: lines of the program's UTF-8 text written to a stream in
// the character set of the user's locale (characters that set lacks become
// "?"; with a UTF-8 locale the bytes pass unchanged). Output errors raise
// EInOutError, as the runtime's text files do.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/charset.h"

class TConsoleWriter {
 public:
  explicit TConsoleWriter(std::FILE* stream, std::string codeset = LocaleCodeset());

  std::string Convert(std::string_view text) const;
  // Converted text, no line end; flushed.
  void Write(std::string_view text);
  // Converted text and "\n"; flushed so each line shows at once.
  void WriteLine(std::string_view text = {});
  // The same without raising: 0 when the line was written, else the
  // system's error number.
  int TryWriteLine(std::string_view text);

 private:
  void Put(const std::string& bytes);
  int PutBytes(const std::string& bytes);
  std::FILE* stream_;
  std::string codeset_;
};

// The writer on standard output, made at first use with the locale's
// character set (so call setlocale(LC_ALL, "") before writing).
TConsoleWriter& StdOut();
