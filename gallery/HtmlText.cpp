#include "gallery/HtmlText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/html_tables.h"
#include "platform/encoding.h"
#include "platform/sysutils.h"

namespace {

[[noreturn]] void RaiseIoError(int code, const std::string& fileName) {
  throw EInOutError("I/O error " + IntToStr(code) + ": " + std::strerror(code) + " (" + fileName + ")");
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiAlnum(char c) { return IsAsciiLetter(c) || (c >= '0' && c <= '9'); }

}  // namespace

std::string LoadFileToString(const std::string& fileName) {
  struct stat st{};
  if (::stat(fileName.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) RaiseIoError(errno, fileName);
  std::string data;
  try {
    if (::fstat(fd, &st) != 0) RaiseIoError(errno, fileName);
    data.resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (done < data.size()) {
      ssize_t n = ::read(fd, data.data() + done, data.size() - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        RaiseIoError(errno, fileName);
      }
      if (n == 0) break;
      done += static_cast<size_t>(n);
    }
    ::close(fd);
    if (done < data.size()) return {};
  } catch (...) {
    ::close(fd);
    throw;
  }
  return data;
}

void SaveStringToFile(const std::string& text, const std::string& fileName) {
  // The old content is overwritten in place and only its excess cut off
  // afterwards: a page rewritten with the same length frees no blocks, which
  // on file systems that discard freed blocks synchronously saves a wait per
  // page. A failure leaves a damaged page either way.
  int fd = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) RaiseIoError(errno, fileName);
  auto fail = [&](int code) {
    ::close(fd);
    RaiseIoError(code, fileName);
  };
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(errno);
    }
    done += static_cast<size_t>(n);
  }
  struct stat st{};
  if (::fstat(fd, &st) != 0) fail(errno);
  if (S_ISREG(st.st_mode) && st.st_size != static_cast<off_t>(text.size()) &&
      ::ftruncate(fd, static_cast<off_t>(text.size())) != 0)
    fail(errno);
  if (::close(fd) != 0) RaiseIoError(errno, fileName);
  // Names on this file system keep the letter case they are written with,
  // so the page already bears exactly fileName's spelling.
}

bool IsWellFormedReference(std::string_view rest) {
  size_t body = 0;
  if (!rest.empty() && rest[0] == '#') {
    body = 1;
    if (rest.size() > 1 && (rest[1] == 'x' || rest[1] == 'X')) body = 2;
  }
  if (rest.size() <= body) return true;
  for (size_t i = body; i < rest.size(); ++i) {
    char c = rest[i];
    if (IsAsciiAlnum(c)) continue;
    return c == ';';
  }
  return true;
}

std::string HtmlEncode(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  bool inTag = false;
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x80) {
      const size_t start = i;
      char32_t cp = NextCodePoint(text, i);
      // A byte that starts no well-formed sequence is legacy 8-bit text: it
      // stands for its Windows-1252 character, as in the definition file.
      if (cp == 0xFFFD && i == start + 1) cp = Cp1252ToCodePoint(b);
      if (cp >= 0xA0 && cp <= 0xFF) {
        out += '&';
        out += HtmlEntityNames[cp - 0xA0];
        out += ';';
      } else {
        out += "&#";
        out += IntToStr(static_cast<int64_t>(cp));
        out += ';';
      }
      continue;
    }
    switch (c) {
      case '"':
        out += inTag ? "\"" : "&quot;";
        break;
      case '&':
        out += IsWellFormedReference(text.substr(i + 1)) ? "&" : "&amp;";
        break;
      case '<':
        if (i + 1 < text.size() && (text[i + 1] == '!' || text[i + 1] == '/' || IsAsciiLetter(text[i + 1]))) {
          out += '<';
          inTag = true;
        } else {
          out += "&lt;";
          inTag = false;
        }
        break;
      case '>':
        out += inTag ? ">" : "&gt;";
        inTag = false;
        break;
      default:
        out += c;
    }
    ++i;
  }
  return out;
}

std::string HtmlEncodeMultiline(std::string_view text, bool xhtml) {
  const std::string encoded = HtmlEncode(text);
  size_t first = 0, last = encoded.size();
  while (first < last && static_cast<unsigned char>(encoded[first]) <= 32) ++first;
  while (last > first && static_cast<unsigned char>(encoded[last - 1]) <= 32) --last;
  const char* br = xhtml ? "<br />\r\n" : "<br>\r\n";
  std::string out;
  out.reserve(last - first + 16);
  for (size_t i = first; i < last; ++i) {
    const char c = encoded[i];
    if (c == '\r') {
      out += br;
      if (i + 1 < last && encoded[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      out += br;
    } else {
      out += c;
    }
  }
  return out;
}
