// The one file that talks to LittleCMS 2: profiles from memory, the sRGB
// profile, transforms between two profiles over the row layouts of
// ColorRowFormat, and the global CMYK <-> sRGB pair.
#include "imaging/model/colour/imicc.h"

#include <lcms2.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "imaging/model/colour/iminflate.h"
#include "platform/classes.h"
#include "platform/encoding.h"

namespace detail {
namespace {

std::atomic<uint64_t> nextProfileSerial{1};

// LittleCMS layout of a row format on the input side; 0 when it has none.
// crfCIELab is converted to doubles first (see LabToDoubles).
cmsUInt32Number InputType(int32_t format) {
  const bool little = std::endian::native == std::endian::little;
  switch (format) {
    case crfRGB: return TYPE_RGB_8;
    case crfBGR: return TYPE_BGR_8;
    case crfCMYKStored: return TYPE_CMYK_8_REV;
    case crfCMYKInk: return TYPE_CMYK_8;
    case crfCIELab: return TYPE_Lab_DBL;
    case crfGray: return TYPE_GRAY_8;
    case crfRGB16LE: return little ? TYPE_RGB_16 : TYPE_RGB_16_SE;
    case crfRGB16BE: return little ? TYPE_RGB_16_SE : TYPE_RGB_16;
    case crfYCbCr: return TYPE_YCbCr_8;
    default: return 0;
  }
}

// LittleCMS layout of a row format on the output side: only the layouts
// the rest of the library consumes are written.
cmsUInt32Number OutputType(int32_t format) {
  switch (format) {
    case crfBGR: return TYPE_BGR_8;
    case crfCMYKStored: return TYPE_CMYK_8_REV;
    default: return 0;
  }
}

// imCIELab bytes (L* x 2.5, signed a*, signed b*) to LittleCMS's Lab doubles.
void LabToDoubles(const uint8_t* src, double* dst, int64_t count) {
  for (int64_t i = 0; i < count; ++i) {
    dst[0] = src[0] / 2.5;
    dst[1] = static_cast<int8_t>(src[1]);
    dst[2] = static_cast<int8_t>(src[2]);
    src += 3;
    dst += 3;
  }
}

// Runs a transform over Count pixels in slices that LittleCMS's 32-bit
// pixel count can take.
void RunTransform(cmsHTRANSFORM xf, int32_t inFormat, int32_t outFormat, const void* in,
                  void* out, int64_t count) {
  const auto* src = static_cast<const uint8_t*>(in);
  auto* dst = static_cast<uint8_t*>(out);
  const int64_t inBytes = ColorRowPixelBytes(inFormat);
  const int64_t outBytes = ColorRowPixelBytes(outFormat);
  if (inFormat == crfCIELab) {
    constexpr int64_t kSlice = 4096;
    std::vector<double> lab(static_cast<size_t>(kSlice) * 3);
    for (int64_t done = 0; done < count; done += kSlice) {
      const int64_t n = std::min(kSlice, count - done);
      LabToDoubles(src + done * inBytes, lab.data(), n);
      cmsDoTransform(xf, lab.data(), dst + done * outBytes, static_cast<cmsUInt32Number>(n));
    }
    return;
  }
  constexpr int64_t kSlice = int64_t{1} << 24;
  for (int64_t done = 0; done < count; done += kSlice) {
    const int64_t n = std::min(kSlice, count - done);
    cmsDoTransform(xf, src + done * inBytes, dst + done * outBytes,
                   static_cast<cmsUInt32Number>(n));
  }
}

uint32_t BigEndian32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// Zero-terminated text of at most maxLen bytes starting at `start`, read only
// inside the profile; false when it is longer.
bool ReadZText(const std::vector<uint8_t>& raw, int64_t start, size_t maxLen, std::string& out) {
  if (start < 0 || start >= static_cast<int64_t>(raw.size())) return false;
  std::string text;
  for (int64_t i = start; i < static_cast<int64_t>(raw.size()) && raw[i] != 0; ++i) {
    text.push_back(static_cast<char>(raw[i]));
    if (text.size() >= maxLen) return false;
  }
  out = Cp1252ToUtf8(text);
  return true;
}

// First record of a multi-localised Unicode tag ('mluc', version-4
// profiles), UTF-16 big-endian, as UTF-8.
bool ReadMlucText(const std::vector<uint8_t>& raw, int64_t offset, int64_t size,
                  std::string& out) {
  const int64_t end = std::min<int64_t>(offset + size, static_cast<int64_t>(raw.size()));
  if (offset < 0 || offset + 28 > end) return false;
  const uint32_t records = BigEndian32(&raw[offset + 8]);
  const uint32_t recordSize = BigEndian32(&raw[offset + 12]);
  if (records == 0 || recordSize < 12) return false;
  const int64_t len = BigEndian32(&raw[offset + 20]);
  const int64_t start = offset + static_cast<int64_t>(BigEndian32(&raw[offset + 24]));
  if (len < 0 || len >= 2000 || start < offset || start + len > end) return false;
  std::string text;
  for (int64_t i = 0; i + 1 < len; i += 2) {
    char32_t cp = (char32_t{raw[start + i]} << 8) | raw[start + i + 1];
    if (cp == 0) break;
    if (cp >= 0xD800 && cp <= 0xDFFF) cp = U'?';  // surrogates: outside the texts profiles hold
    AppendUtf8(text, cp);
  }
  out = text;
  return true;
}

}  // namespace
}  // namespace detail

int32_t ColorRowPixelBytes(int32_t format) {
  switch (format) {
    case crfRGB:
    case crfBGR:
    case crfCIELab:
    case crfYCbCr: return 3;
    case crfCMYKStored:
    case crfCMYKInk: return 4;
    case crfGray: return 1;
    case crfRGB16LE:
    case crfRGB16BE: return 6;
    default: return 0;
  }
}

TIMICC::TIMICC() = default;

TIMICC::~TIMICC() { Clear(); }

void TIMICC::LoadFromBuffer(const void* Data, int64_t Length) {
  Clear();
  if (Data == nullptr || Length <= 0 || Length > INT32_MAX) return;
  const auto* p = static_cast<const uint8_t*>(Data);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    raw_.assign(p, p + Length);
  }
  OpenProfile();
}

void TIMICC::Assign(const TIMICC& Source) {
  if (&Source == this) return;
  std::vector<uint8_t> copy;
  {
    std::lock_guard<std::mutex> lock(Source.mutex_);
    copy = Source.raw_;
  }
  Clear();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    raw_ = std::move(copy);
  }
  OpenProfile();
  // Whether pixels were converted through the profile goes with it: a copy
  // of the parameters describes the same pixels.
  Applied = Source.Applied.load();
}

void TIMICC::SaveToStream(TStream& Stream, bool Bare) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!Bare) {
    const uint32_t n = static_cast<uint32_t>(raw_.size());
    const uint8_t le[4] = {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8),
                           static_cast<uint8_t>(n >> 16), static_cast<uint8_t>(n >> 24)};
    Stream.WriteBuffer(le, 4);
  }
  if (!raw_.empty()) Stream.WriteBuffer(raw_.data(), static_cast<int64_t>(raw_.size()));
}

void TIMICC::LoadSystemSRGB() {
  Clear();
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  if (srgb == nullptr) return;
  cmsUInt32Number size = 0;
  std::vector<uint8_t> bytes;
  if (cmsSaveProfileToMem(srgb, nullptr, &size) && size > 0) {
    bytes.resize(size);
    if (!cmsSaveProfileToMem(srgb, bytes.data(), &size)) bytes.clear();
  }
  cmsCloseProfile(srgb);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    raw_ = std::move(bytes);
  }
  OpenProfile();
}

void TIMICC::OpenProfile() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    CloseProfileLocked();
    if (!raw_.empty()) {
      profileHandle_ =
          cmsOpenProfileFromMem(raw_.data(), static_cast<cmsUInt32Number>(raw_.size()));
      if (profileHandle_ != nullptr) serial_ = detail::nextProfileSerial.fetch_add(1);
    }
  }
  ParseTagTable();
}

bool TIMICC::IsValid() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return profileHandle_ != nullptr;
}

bool TIMICC::HasTransform() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return transformHandle_ != nullptr;
}

void TIMICC::FreeTransform() {
  std::lock_guard<std::mutex> lock(mutex_);
  FreeTransformLocked();
}

void TIMICC::FreeTransformLocked() {
  if (transformHandle_ != nullptr) {
    cmsDeleteTransform(static_cast<cmsHTRANSFORM>(transformHandle_));
    Applied = true;
  }
  transformHandle_ = nullptr;
}

void TIMICC::CloseProfile() {
  std::lock_guard<std::mutex> lock(mutex_);
  CloseProfileLocked();
}

void TIMICC::CloseProfileLocked() {
  FreeTransformLocked();
  if (profileHandle_ != nullptr) cmsCloseProfile(static_cast<cmsHPROFILE>(profileHandle_));
  profileHandle_ = nullptr;
  serial_ = 0;
  inFormat_ = outFormat_ = intent_ = flags_ = 0;
  destSerial_ = 0;
}

void TIMICC::Clear() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    CloseProfileLocked();
    raw_.clear();
    raw_.shrink_to_fit();
  }
  Applied = false;
  RightsNotice.clear();
  Description.clear();
}

bool TIMICC::Transform(TIMICC& Dest, int32_t InFormat, int32_t OutFormat, int32_t Intent,
                       int32_t Flags, const void* InBuffer, void* OutBuffer, int64_t Count) {
  const cmsUInt32Number inType = detail::InputType(InFormat);
  const cmsUInt32Number outType = detail::OutputType(OutFormat);
  if (inType == 0 || outType == 0) return false;

  // The destination's handle and serial are read under its own lock; the
  // destination's transform cache is never touched here.
  cmsHPROFILE destHandle = nullptr;
  uint64_t destSerial = 0;
  if (&Dest == this) {
    // Same object: read below under our own lock.
  } else {
    std::lock_guard<std::mutex> lock(Dest.mutex_);
    destHandle = static_cast<cmsHPROFILE>(Dest.profileHandle_);
    destSerial = Dest.serial_;
  }

  std::lock_guard<std::mutex> lock(mutex_);
  if (&Dest == this) {
    destHandle = static_cast<cmsHPROFILE>(profileHandle_);
    destSerial = serial_;
  }
  const bool cached = transformHandle_ != nullptr && inFormat_ == InFormat &&
                      outFormat_ == OutFormat && intent_ == Intent && flags_ == Flags &&
                      destSerial_ == destSerial;
  if (!cached) {
    FreeTransformLocked();
    if (profileHandle_ == nullptr || destHandle == nullptr) return false;
    transformHandle_ = cmsCreateTransform(static_cast<cmsHPROFILE>(profileHandle_), inType,
                                          destHandle, outType, INTENT_PERCEPTUAL,
                                          cmsFLAGS_HIGHRESPRECALC);
    inFormat_ = InFormat;
    outFormat_ = OutFormat;
    intent_ = Intent;
    flags_ = Flags;
    destSerial_ = destSerial;
    if (transformHandle_ != nullptr) ++transformsCreated_;
  }
  if (transformHandle_ == nullptr) return false;
  if (Count > 0 && InBuffer != nullptr && OutBuffer != nullptr) {
    detail::RunTransform(static_cast<cmsHTRANSFORM>(transformHandle_), InFormat, OutFormat,
                         InBuffer, OutBuffer, Count);
  }
  return true;
}

void TIMICC::ParseTagTable() {
  std::string rights;
  std::string description;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const int64_t length = static_cast<int64_t>(raw_.size());
    if (length > 132) {
      const int32_t count = static_cast<int32_t>(detail::BigEndian32(&raw_[128]));
      if (count >= 0 && count <= 1000) {
        for (int32_t i = 0; i < count; ++i) {
          const int64_t entry = 132 + int64_t{i} * 12;
          if (entry + 12 > length) break;
          const int64_t offset = static_cast<int32_t>(detail::BigEndian32(&raw_[entry + 4]));
          const int64_t size = static_cast<int32_t>(detail::BigEndian32(&raw_[entry + 8]));
          if (offset > length || offset < 0 || size > length || size < 0) break;
          const bool isCprt = std::memcmp(&raw_[entry], "cprt", 4) == 0;
          const bool isDesc = std::memcmp(&raw_[entry], "desc", 4) == 0;
          if ((!isCprt && !isDesc) || size >= 1000) continue;
          std::string& target = isCprt ? rights : description;
          // Version-4 profiles hold these texts as 'mluc'; version 2 as
          // 'text' (text at +8) and 'desc' (ASCII count at +8, text at +12).
          if (offset + 4 <= length && std::memcmp(&raw_[offset], "mluc", 4) == 0) {
            detail::ReadMlucText(raw_, offset, size, target);
          } else {
            detail::ReadZText(raw_, offset + (isCprt ? 8 : 12), 1000, target);
          }
        }
      }
    }
  }
  RightsNotice = std::move(rights);
  Description = std::move(description);
}

// ---- Global CMYK <-> sRGB pair ------------------------------------------------

TIMCmykTransforms::TIMCmykTransforms(const TIMICC& Cmyk, const TIMICC& Srgb) {
  // Private profile handles: the transforms must not depend on the cached
  // transform or the lifetime of the two TIMICC objects.
  cmsHPROFILE cmyk = nullptr;
  cmsHPROFILE srgb = nullptr;
  if (Cmyk.RawLength() > 0)
    cmyk = cmsOpenProfileFromMem(Cmyk.RawData(), static_cast<cmsUInt32Number>(Cmyk.RawLength()));
  if (Srgb.RawLength() > 0)
    srgb = cmsOpenProfileFromMem(Srgb.RawData(), static_cast<cmsUInt32Number>(Srgb.RawLength()));
  if (cmyk != nullptr && srgb != nullptr) {
    // No one-pixel cache: the transforms are then read-only and may run on
    // several threads at once.
    const cmsUInt32Number flags = cmsFLAGS_HIGHRESPRECALC | cmsFLAGS_NOCACHE;
    toRgb_ = cmsCreateTransform(cmyk, TYPE_CMYK_8_REV, srgb, TYPE_BGR_8, INTENT_PERCEPTUAL, flags);
    toCmyk_ = cmsCreateTransform(srgb, TYPE_BGR_8, cmyk, TYPE_CMYK_8_REV, INTENT_PERCEPTUAL, flags);
  }
  if (cmyk != nullptr) cmsCloseProfile(cmyk);
  if (srgb != nullptr) cmsCloseProfile(srgb);
}

TIMCmykTransforms::~TIMCmykTransforms() {
  if (toRgb_ != nullptr) cmsDeleteTransform(static_cast<cmsHTRANSFORM>(toRgb_));
  if (toCmyk_ != nullptr) cmsDeleteTransform(static_cast<cmsHTRANSFORM>(toCmyk_));
}

void TIMCmykTransforms::CmykToBgr(const uint8_t* Cmyk, uint8_t* Bgr, int64_t Count) const {
  if (toRgb_ == nullptr || Count <= 0) return;
  detail::RunTransform(static_cast<cmsHTRANSFORM>(toRgb_), crfCMYKStored, crfBGR, Cmyk, Bgr,
                       Count);
}

void TIMCmykTransforms::BgrToCmyk(const uint8_t* Bgr, uint8_t* Cmyk, int64_t Count) const {
  if (toCmyk_ == nullptr || Count <= 0) return;
  detail::RunTransform(static_cast<cmsHTRANSFORM>(toCmyk_), crfBGR, crfCMYKStored, Bgr, Cmyk,
                       Count);
}

namespace detail {
namespace {

struct CmykGlobals {
  std::unique_ptr<TIMICC> cmyk;
  std::unique_ptr<TIMICC> srgb;
  std::unique_ptr<TIMCmykTransforms> transforms;
  bool valid = false;
};

// Made on first use, freed by FreeCmykProfiles at the I/O unit's shutdown
// and made again if a conversion asks after that. Readers take the
// published pointer without the lock once it is set.
std::mutex cmykLock;
std::unique_ptr<CmykGlobals> cmykGlobals;
std::atomic<CmykGlobals*> cmykReady{nullptr};

std::unique_ptr<CmykGlobals> MakeCmykGlobals() {
  auto g = std::make_unique<CmykGlobals>();
  g->cmyk = std::make_unique<TIMICC>();
  if (DefaultCmykProfile != nullptr && DefaultCmykProfileSize > 0) {
    std::vector<uint8_t> icc = InflateBuffer(DefaultCmykProfile, DefaultCmykProfileSize, 0);
    g->cmyk->LoadFromBuffer(icc.data(), static_cast<int64_t>(icc.size()));
  }
  if (g->cmyk->IsValid()) {
    g->srgb = std::make_unique<TIMICC>();
    g->srgb->LoadSystemSRGB();
    g->transforms = std::make_unique<TIMCmykTransforms>(*g->cmyk, *g->srgb);
    // Without sRGB there is nothing to convert with: report false so the
    // callers use the formulas.
    g->valid = g->transforms->IsValid();
  }
  return g;
}

CmykGlobals& Globals() {
  if (CmykGlobals* g = cmykReady.load(std::memory_order_acquire)) return *g;
  std::lock_guard<std::mutex> lock(cmykLock);
  if (!cmykGlobals) {
    cmykGlobals = MakeCmykGlobals();
    cmykReady.store(cmykGlobals.get(), std::memory_order_release);
  }
  return *cmykGlobals;
}

}  // namespace
}  // namespace detail

bool InitCmykTransforms() { return detail::Globals().valid; }

TIMICC* CmykProfile() { return detail::Globals().cmyk.get(); }

TIMICC* SrgbProfile() { return detail::Globals().srgb.get(); }

const TIMCmykTransforms* CmykTransforms() {
  detail::CmykGlobals& g = detail::Globals();
  return g.valid ? g.transforms.get() : nullptr;
}

bool CmykProfilesMade() { return detail::cmykReady.load(std::memory_order_acquire) != nullptr; }

void FreeCmykProfiles() {
  std::lock_guard<std::mutex> lock(detail::cmykLock);
  detail::cmykReady.store(nullptr, std::memory_order_release);
  detail::cmykGlobals.reset();
}

std::atomic<bool> CmykIccConversion{true};
std::atomic<bool> IccProfileConversion{false};
