#include "platform/charset.h"

#include <iconv.h>
#include <langinfo.h>

#include <cerrno>

#include "platform/encoding.h"

namespace {

// Owns one iconv descriptor; invalid when the pair of sets is unknown.
class IconvHandle {
 public:
  IconvHandle(const std::string& to, const std::string& from) : cd_(iconv_open(to.c_str(), from.c_str())) {}
  ~IconvHandle() {
    if (valid()) iconv_close(cd_);
  }
  IconvHandle(const IconvHandle&) = delete;
  IconvHandle& operator=(const IconvHandle&) = delete;
  bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

// Length of the UTF-8 sequence that starts at `pos` (1 for a malformed byte),
// so that an unconvertible character is replaced once, not once per byte.
size_t SequenceLength(std::string_view s, size_t pos) {
  size_t next = pos;
  NextCodePoint(s, next);
  return next - pos;
}

// Runs `text` through the descriptor onto `out`. At a character it cannot
// convert (EILSEQ: not representable or malformed; EINVAL: a truncated
// sequence at the end), badChar(out, pos) appends the stand-in and returns
// the number of bytes to pass over; the descriptor is reset and the
// conversion goes on. Any shift state of a stateful encoding is flushed at
// the end.
template <class BadChar>
void ConvertAll(const IconvHandle& cd, std::string_view text, std::string& out, BadChar badChar) {
  size_t pos = 0;
  char buf[256];
  while (pos < text.size()) {
    char* in = const_cast<char*>(text.data() + pos);
    size_t inLeft = text.size() - pos;
    char* o = buf;
    size_t outLeft = sizeof buf;
    size_t r = iconv(cd.get(), &in, &inLeft, &o, &outLeft);
    int err = errno;
    out.append(buf, static_cast<size_t>(o - buf));
    pos = text.size() - inLeft;
    if (r != static_cast<size_t>(-1) || err == E2BIG) continue;
    pos += badChar(out, pos);
    iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);
  }
  char* o = buf;
  size_t outLeft = sizeof buf;
  iconv(cd.get(), nullptr, nullptr, &o, &outLeft);
  out.append(buf, static_cast<size_t>(o - buf));
}

}  // namespace

std::string LocaleCodeset() {
  const char* cs = nl_langinfo(CODESET);
  return cs ? std::string(cs) : std::string();
}

bool IsUtf8Codeset(std::string_view codeset) {
  std::string norm;
  for (char c : codeset) {
    if (c == '-' || c == '_') continue;
    norm += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  }
  return norm == "UTF8";
}

bool IsKnownCharset(std::string_view codeset) {
  if (IsUtf8Codeset(codeset)) return true;
  return IconvHandle("UTF-8", std::string(codeset)).valid();
}

std::string Utf8ToCharset(std::string_view text, std::string_view codeset, char replacement) {
  if (IsUtf8Codeset(codeset)) return std::string(text);
  IconvHandle cd(std::string(codeset), "UTF-8");
  std::string out;
  out.reserve(text.size());
  if (!cd.valid()) {
    // Unknown target: keep ASCII, replace the rest.
    for (size_t i = 0; i < text.size();) {
      if (static_cast<unsigned char>(text[i]) < 0x80) {
        out += text[i++];
      } else {
        out += replacement;
        i += SequenceLength(text, i);
      }
    }
    return out;
  }
  // One replacement for the whole character, not one per byte.
  ConvertAll(cd, text, out, [&](std::string& o, size_t pos) {
    o += replacement;
    return SequenceLength(text, pos);
  });
  return out;
}

std::string CharsetToUtf8(std::string_view text, std::string_view codeset) {
  if (IsUtf8Codeset(codeset)) return std::string(text);
  IconvHandle cd("UTF-8", std::string(codeset));
  if (!cd.valid()) return Latin1ToUtf8(text);
  std::string out;
  ConvertAll(cd, text, out, [](std::string& o, size_t) {
    AppendUtf8(o, 0xFFFD);
    return size_t{1};
  });
  return out;
}
