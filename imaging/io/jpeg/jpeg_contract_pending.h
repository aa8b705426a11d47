// Stand-in for the I/O parameter object and the metadata containers until the
// shared I/O contract lands: only the members the JPEG codec touches, with
// the names and meanings the contract gives them. Replaced by the contract's
// headers on merge.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "imaging/model/imbitmap.h"
#include "imaging/model/imicc.h"
#include "imaging/model/improgress.h"

inline int32_t DefaultDpiX = 300;
inline int32_t DefaultDpiY = 300;

// COM and APPn markers of a JPEG file, payload without code and length.
class TIMMarkerList {
 public:
  int32_t Count() const { return static_cast<int32_t>(codes_.size()); }
  uint8_t MarkerType(int32_t index) const { return codes_[static_cast<size_t>(index)]; }
  const uint8_t* MarkerData(int32_t index) const { return data_[static_cast<size_t>(index)].data(); }
  int32_t MarkerLength(int32_t index) const { return static_cast<int32_t>(data_[static_cast<size_t>(index)].size()); }
  int32_t IndexOfMarker(uint8_t code) const {
    for (size_t i = 0; i < codes_.size(); ++i)
      if (codes_[i] == code) return static_cast<int32_t>(i);
    return -1;
  }
  void AddMarker(uint8_t code, const void* data, int64_t length) {
    codes_.push_back(code);
    const auto* p = static_cast<const uint8_t*>(data);
    data_.emplace_back(p, p + (p != nullptr && length > 0 ? length : 0));
  }
  void SetMarker(int32_t index, uint8_t code, int64_t length, const void* data) {
    codes_[static_cast<size_t>(index)] = code;
    const auto* p = static_cast<const uint8_t*>(data);
    data_[static_cast<size_t>(index)].assign(p, p + (p != nullptr && length > 0 ? length : 0));
  }
  void DeleteMarker(int32_t index) {
    codes_.erase(codes_.begin() + index);
    data_.erase(data_.begin() + index);
  }
  void Clear() {
    codes_.clear();
    data_.clear();
  }
  void SortMarkers() {
    std::vector<size_t> order(codes_.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    auto icc = [&](size_t i) -> int {
      const auto& d = data_[i];
      if (codes_[i] != 0xE2 || d.size() <= 13 || std::memcmp(d.data(), "ICC_PROFILE", 12) != 0) return -1;
      return d[12];
    };
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
      if (codes_[a] != codes_[b]) return codes_[a] < codes_[b];
      int ia = icc(a), ib = icc(b);
      if (ia >= 0 && ib >= 0) return ia < ib;
      return false;
    });
    std::vector<uint8_t> c;
    std::vector<std::vector<uint8_t>> d;
    for (size_t i : order) {
      c.push_back(codes_[i]);
      d.push_back(std::move(data_[i]));
    }
    codes_ = std::move(c);
    data_ = std::move(d);
    int32_t first = IndexOfMarker(0xE1);
    if (first < 0) return;
    for (size_t i = static_cast<size_t>(first) + 1; i < codes_.size(); ++i) {
      if (codes_[i] == 0xE1 && data_[i].size() >= 5 && std::memcmp(data_[i].data(), "Exif", 5) == 0) {
        std::swap(codes_[i], codes_[static_cast<size_t>(first)]);
        std::swap(data_[i], data_[static_cast<size_t>(first)]);
        break;
      }
    }
  }

 private:
  std::vector<uint8_t> codes_;
  std::vector<std::vector<uint8_t>> data_;
};

class TIMIPTCInfoList {
 public:
  int32_t Count() const { return count_; }
  bool ParseBlock(const uint8_t* data, int64_t length) {
    count_ = 0;
    for (int64_t i = 0; i < length; ++i)
      if (data[i] == 0x1C) {
        count_ = 1;
        break;
      }
    return count_ > 0;
  }
  void Clear() { count_ = 0; }

 private:
  int32_t count_ = 0;
};

class TIOParamsVals {
 public:
  int32_t BitsPerSample = 8;
  int32_t SamplesPerPixel = 3;
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t DpiX = 0;
  int32_t DpiY = 0;
  uint8_t IsNativePixelFormat = 0;
  std::unique_ptr<TIMRGB[]> Palette;
  int32_t ColorMapCount = 0;

  int32_t TiffOrientation = 1;
  std::string TiffImageDescription;

  uint8_t JpegColorSpace = 2;
  int32_t JpegQuality = 80;
  uint8_t JpegDCTMethod = 1;
  uint8_t JpegOptimalHuffman = 0;
  int32_t JpegSmooth = 0;
  uint8_t JpegProgressive = 0;
  uint8_t JpegScale = 1;
  TIMMarkerList JpegMarkers;
  int32_t JpegScaleUsed = 1;
  int32_t JpegWarningCount = 0;
  int32_t JpegWarningCode = 0;
  int32_t JpegOriginalWidth = 0;
  int32_t JpegOriginalHeight = 0;
  uint8_t JpegEnableAdjustOrientation = 0;
  uint8_t JpegGetExifThumbnail = 0;
  uint8_t GetExifThumbnail = 0;

  TIMIPTCInfoList IptcRecords;
  std::string XmpPacket;

  uint8_t ExifHasExifData = 0;
  std::unique_ptr<TIMBitmap> ExifThumbnail;
  int32_t ExifOrientation = 0;
  double ExifXResolution = 0;
  double ExifYResolution = 0;
  int32_t ExifResolutionUnit = 0;

  std::unique_ptr<TIMICC> InputICCProfile;

  void SetDpiX(int32_t v) {
    DpiX = v;
    ExifXResolution = v;
  }
  void SetDpiY(int32_t v) {
    DpiY = v;
    ExifYResolution = v;
  }
  void SetGetExifThumbnail(uint8_t v) { GetExifThumbnail = JpegGetExifThumbnail = v; }
  TIMICC* DefaultICCProfile() {
    if (!defaultIcc_) {
      defaultIcc_ = std::make_unique<TIMICC>();
      defaultIcc_->LoadSystemSRGB();
    }
    return defaultIcc_.get();
  }
  TIMICC* GetInputICCProfile() {
    if (!InputICCProfile) InputICCProfile = std::make_unique<TIMICC>();
    return InputICCProfile.get();
  }

 private:
  std::unique_ptr<TIMICC> defaultIcc_;
};
