// The one failure type of the readers. Every check of the shared reader
// toolkit (bounded cursor, size arithmetic, header check) and every codec
// throws it with a short tag; the reader's entry guard catches it (and any
// other exception), sets the abort byte and keeps the tag for tests and
// diagnostics. It never leaves a reader.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/sysutils.h"

// Tags the toolkit itself uses. Codecs add their own short, lower-case,
// hyphenated tags ("bad-magic", "bad-compression").
inline constexpr const char* kIOTagTruncated = "truncated";   // read past the data
inline constexpr const char* kIOTagOverflow = "overflow";     // size arithmetic left int64
inline constexpr const char* kIOTagBadSize = "bad-size";      // zero or negative dimension
inline constexpr const char* kIOTagBudget = "budget";         // past the pixel budget
inline constexpr const char* kIOTagFormatLimit = "format-limit";  // past the format's maximum
inline constexpr const char* kIOTagRatio = "ratio";           // tiny data claims a huge image
inline constexpr const char* kIOTagTooLarge = "too-large";     // file past what is read into memory
inline constexpr const char* kIOTagAlloc = "alloc";           // memory could not be had
inline constexpr const char* kIOTagAborted = "aborted";       // the caller asked to stop
inline constexpr const char* kIOTagException = "exception";   // any other exception
// Damage notes of data that end inside the image (the rest stays blank):
// after a row (row, height), in a scan (scan) or in an interlace pass
// (pass, passes).
inline constexpr const char* kIOTagDataEndRow = "data-end-row";
inline constexpr const char* kIOTagDataEndScan = "data-end-scan";
inline constexpr const char* kIOTagDataEndPass = "data-end-pass";

// A caller that words the failure for its users (the gallery, in German)
// goes by the tag and the numbers, never by the message: a reason with
// numbers passes them in `numbers`, in the order its wording names them
// (below, and where a codec raises its own tag).
class EIOReadFailure : public Exception {
 public:
  EIOReadFailure(std::string tag, std::string message, std::vector<int64_t> numbers = {})
      : Exception(std::move(message)), tag_(std::move(tag)), numbers_(std::move(numbers)) {}
  explicit EIOReadFailure(const std::string& tag) : Exception(tag), tag_(tag) {}
  const char* ClassName() const noexcept override { return "EIOReadFailure"; }
  const std::string& Tag() const noexcept { return tag_; }
  const std::vector<int64_t>& Numbers() const noexcept { return numbers_; }

 private:
  std::string tag_;
  std::vector<int64_t> numbers_;
};

// Reading past the end of the data: the message names the offset at which
// the missing bytes begin ("truncated at offset 1234"); so does Numbers.
// Numbers of the tags the toolkit raises: truncated {offset} or {bytes
// present, bytes declared}; bad-size, format-limit, budget {width, height};
// ratio {bytes present, bytes decoded}; too-large {file bytes}; alloc
// {bytes asked for}.
class EIOTruncated : public EIOReadFailure {
 public:
  explicit EIOTruncated(int64_t offset)
      : EIOReadFailure(kIOTagTruncated, "truncated at offset " + std::to_string(offset), {offset}), offset_(offset) {}
  const char* ClassName() const noexcept override { return "EIOTruncated"; }
  int64_t Offset() const noexcept { return offset_; }

 private:
  int64_t offset_;
};

// Ends the current read with `tag` (and an optional longer message).
[[noreturn]] inline void FailRead(const std::string& tag) { throw EIOReadFailure(tag); }
[[noreturn]] inline void FailRead(const std::string& tag, const std::string& message,
                                  std::vector<int64_t> numbers = {}) {
  throw EIOReadFailure(tag, message, std::move(numbers));
}
