// Why a picture decoder could not read a file (or read it only in part), in
// a form its caller can word in any language: the format, a short tag that
// names the reason, the numbers the reason names, and the decoder's own
// text. The exceptions keep their English messages for everyone else.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/sysutils.h"

struct TGraphicReadFailure {
  // The format that was being read ("JPEG", "PNG", "TIFF").
  std::string Format;
  // Short, lower-case, hyphenated ("truncated", "no-pixels"); "" when only
  // a third-party library's own text tells what happened.
  std::string Tag;
  // The numbers the tag's wording names, in the order it names them (each
  // tag documents its own where it is raised).
  std::vector<int64_t> Numbers;
  // The decoder's or its library's own words (English), for a reason no
  // tag covers; may be empty.
  std::string Detail;

  // No failure at all (a sound read).
  bool Empty() const { return Tag.empty() && Detail.empty(); }
};

// The tags the class library's graphics raise, with the numbers each names.
inline constexpr const char* kReadTagEmptyFile = "empty-file";          // the file has no bytes
inline constexpr const char* kReadTagInvalid = "invalid";               // not a file of the format at all
inline constexpr const char* kReadTagNoPixels = "bad-size";             // a width or height of 0
inline constexpr const char* kReadTagBudget = "budget";                 // {width, height} past the pixel budget
inline constexpr const char* kReadTagFileTooLarge = "too-large";        // {file bytes} past what is read
inline constexpr const char* kReadTagImageTooLarge = "image-too-large"; // rows too long to address
inline constexpr const char* kReadTagColourSpace = "colour-space";      // {components} of no known space
inline constexpr const char* kReadTagTooShort = "too-short";            // {image data bytes, width, height}
inline constexpr const char* kReadTagNoProgress = "no-progress";        // the decoder stopped moving
inline constexpr const char* kReadTagNotJpeg = "not-jpeg";              // {first byte, second byte}
inline constexpr const char* kReadTagTooManyScans = "too-many-scans";   // {scans allowed}
inline constexpr const char* kReadTagDrawBudget = "draw-budget";        // {width, height, pixels allowed}
inline constexpr const char* kReadTagRunLengthCut = "run-length-cut";   // damage: run-length data end early
// Damage libjpeg reports, the picture made from what it recovered.
inline constexpr const char* kReadTagJpegEnd = "jpeg-eof";              // the file ends early
inline constexpr const char* kReadTagJpegExtraneous = "jpeg-extraneous"; // {bytes, marker} before a marker
inline constexpr const char* kReadTagJpegSegmentEnd = "jpeg-segment-end";
inline constexpr const char* kReadTagJpegHuffman = "jpeg-huffman";      // a bad Huffman code
inline constexpr const char* kReadTagJpegArithmetic = "jpeg-arithmetic"; // a bad arithmetic code
inline constexpr const char* kReadTagJpegResync = "jpeg-resync";        // {marker, restart number}
inline constexpr const char* kReadTagJpegProgression = "jpeg-progression"; // {component, coefficient}
inline constexpr const char* kReadTagJpegNotSequential = "jpeg-not-sequential";

inline constexpr const char* kGraphicReadTags[] = {
    kReadTagEmptyFile,     kReadTagInvalid,         kReadTagNoPixels,         kReadTagBudget,
    kReadTagFileTooLarge,  kReadTagImageTooLarge,   kReadTagColourSpace,      kReadTagTooShort,
    kReadTagNoProgress,    kReadTagNotJpeg,         kReadTagTooManyScans,     kReadTagDrawBudget,
    kReadTagRunLengthCut,  kReadTagJpegEnd,         kReadTagJpegExtraneous,   kReadTagJpegSegmentEnd,
    kReadTagJpegHuffman,   kReadTagJpegArithmetic,  kReadTagJpegResync,       kReadTagJpegProgression,
    kReadTagJpegNotSequential,
};

// A graphic that cannot read its file: EInvalidGraphic with the typed
// reason beside the message.
class EGraphicReadError : public EInvalidGraphic {
 public:
  explicit EGraphicReadError(std::string message, TGraphicReadFailure failure = {})
      : EInvalidGraphic(std::move(message)), failure_(std::move(failure)) {}
  const char* ClassName() const noexcept override { return "EInvalidGraphic"; }
  const TGraphicReadFailure& Failure() const noexcept { return failure_; }

 private:
  TGraphicReadFailure failure_;
};
