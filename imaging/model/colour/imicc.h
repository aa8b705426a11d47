// ICC colour profiles and the transforms between two of them. A TIMICC keeps
// the profile's bytes, the opened profile and one cached transform; the
// colour engine behind it is LittleCMS 2, reached only from imicc.cpp.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class TStream;

// Layouts of the pixel rows that TIMICC::Transform and ConvertCmykRows read
// and write. The values are the codes the codecs pass.
enum ColorRowFormat : int32_t {
  crfRGB = 0,          // 3 bytes red, green, blue
  crfBGR = 1,          // 3 bytes blue, green, red (TIMRGB, im24RGB)
  crfCMYKStored = 2,   // 4 bytes C, M, Y, K stored as 255 minus ink (imCMYK)
  crfCMYKInk = 3,      // 4 bytes C, M, Y, K as ink amounts
  crfCIELab = 4,       // 3 bytes in the imCIELab layout
  crfGray = 5,         // 1 byte gray
  crfRGB16LE = 6,      // 3 little-endian words red, green, blue
  crfRGB16BE = 7,      // 3 big-endian words red, green, blue
  crfYCbCr = 8,        // 3 bytes Y, Cb, Cr
};

// Bytes per pixel of a row format, 0 for an unknown code.
int32_t ColorRowPixelBytes(int32_t format);

class TIMICC {
 public:
  TIMICC();
  ~TIMICC();
  TIMICC(const TIMICC&) = delete;
  TIMICC& operator=(const TIMICC&) = delete;

  // Clear, copy Length bytes, open them as a profile. Negative lengths and
  // lengths that the 4-byte size of SaveToStream cannot hold give an empty
  // (invalid) profile.
  void LoadFromBuffer(const void* Data, int64_t Length);
  void Assign(const TIMICC& Source);
  // Unless Bare, the length as a 4-byte little-endian integer first; then
  // the profile's bytes.
  void SaveToStream(TStream& Stream, bool Bare) const;
  // The system's sRGB profile (LittleCMS's built-in sRGB); its bytes are
  // kept as well, so it can be saved and assigned like any other profile.
  void LoadSystemSRGB();
  void OpenProfile();
  bool IsValid() const;
  bool HasTransform() const;
  void FreeTransform();
  void CloseProfile();
  void Clear();

  // Converts Count pixels of InBuffer (layout InFormat, this profile) into
  // OutBuffer (layout OutFormat, Dest's profile). Only crfBGR and
  // crfCMYKStored are written; for any other output, or when no transform
  // between the two profiles and layouts can be made, the result is false
  // and OutBuffer is untouched. InBuffer is never changed. The transform is
  // cached for the next call with the same layouts, Intent, Flags and
  // destination profile; Intent and Flags only key the cache (the transform
  // is always perceptual). Safe to call on one profile from several threads.
  bool Transform(TIMICC& Dest, int32_t InFormat, int32_t OutFormat, int32_t Intent,
                 int32_t Flags, const void* InBuffer, void* OutBuffer, int64_t Count);

  // Reads RightsNotice and Description from the profile's tag table.
  void ParseTagTable();

  const uint8_t* RawData() const { return raw_.empty() ? nullptr : raw_.data(); }
  int64_t RawLength() const { return static_cast<int64_t>(raw_.size()); }

  // Set when a transform of this profile has been used on pixels and freed,
  // so the same profile is not applied twice; cleared by Clear.
  std::atomic<bool> Applied{false};
  std::string RightsNotice;
  std::string Description;

  // Number of transforms made so far by this profile (cache misses).
  int64_t TransformsCreated() const { return transformsCreated_; }

 private:
  void FreeTransformLocked();
  void CloseProfileLocked();

  std::vector<uint8_t> raw_;
  void* profileHandle_ = nullptr;    // cmsHPROFILE
  void* transformHandle_ = nullptr;  // cmsHTRANSFORM
  int32_t inFormat_ = 0;
  int32_t outFormat_ = 0;
  int32_t intent_ = 0;
  int32_t flags_ = 0;
  uint64_t destSerial_ = 0;  // serial of the destination profile the transform was made for
  uint64_t serial_ = 0;      // new at each OpenProfile; 0 while closed
  int64_t transformsCreated_ = 0;
  mutable std::mutex mutex_;
};

// Transforms between a CMYK output profile and sRGB for single pixels and
// short runs. Both transforms are made by the constructor and only read
// afterwards (LittleCMS transforms without their one-pixel cache), so one
// object may be used from several threads at once.
class TIMCmykTransforms {
 public:
  TIMCmykTransforms(const TIMICC& Cmyk, const TIMICC& Srgb);
  ~TIMCmykTransforms();
  TIMCmykTransforms(const TIMCmykTransforms&) = delete;
  TIMCmykTransforms& operator=(const TIMCmykTransforms&) = delete;

  // Both directions exist.
  bool IsValid() const { return toRgb_ != nullptr && toCmyk_ != nullptr; }
  // Count pixels of stored CMYK (255 minus ink) to blue, green, red.
  void CmykToBgr(const uint8_t* Cmyk, uint8_t* Bgr, int64_t Count) const;
  // Count pixels of blue, green, red to stored CMYK.
  void BgrToCmyk(const uint8_t* Bgr, uint8_t* Cmyk, int64_t Count) const;

 private:
  void* toRgb_ = nullptr;   // cmsHTRANSFORM
  void* toCmyk_ = nullptr;  // cmsHTRANSFORM
};

// The built-in CMYK printing profile as zlib data: a version 2 output
// profile of a coated offset press (CMYK to Lab and back, with a gamut
// tag), made by scripts/make-cmyk-profile.sh from free measurement data.
// CMYK pixels without a profile of their own convert through it.
extern const uint8_t* const DefaultCmykProfile;
extern const int64_t DefaultCmykProfileSize;

// Makes the global CMYK and sRGB profiles and their pair of transforms once
// (on the first call, from any thread); true when both transforms exist.
// Without a usable CMYK profile the result is false on every call.
bool InitCmykTransforms();
// The global profiles, made on first use like InitCmykTransforms; the sRGB
// one is null when no CMYK profile could be opened.
TIMICC* CmykProfile();
TIMICC* SrgbProfile();
// The global transforms when InitCmykTransforms is true, else null.
const TIMCmykTransforms* CmykTransforms();
// Frees the global profiles and transforms (the I/O unit's shutdown); a
// later conversion makes them again. No conversion may run meanwhile.
void FreeCmykProfiles();
// Whether the global profiles exist now (made and not freed since).
bool CmykProfilesMade();

// Process-wide switches of the I/O unit: CMYK pixels convert through the
// global CMYK profile when one exists (true after start-up), and codec rows
// through the file's embedded profile (false after start-up; nothing in the
// program turns it on).
extern std::atomic<bool> CmykIccConversion;
extern std::atomic<bool> IccProfileConversion;
