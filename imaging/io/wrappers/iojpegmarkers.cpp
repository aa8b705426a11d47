#include "imaging/io/wrappers/iojpegmarkers.h"

#include <cstring>

#include "imaging/io/metadata/exifblock.h"
#include "imaging/io/metadata/immarkers.h"
#include "imaging/io/metadata/imxmp.h"

namespace detail {
namespace {

constexpr uint8_t kPhotoshopSignature[] = {'P', 'h', 'o', 't', 'o', 's', 'h', 'o', 'p', ' ', '3', '.', '0', 0};
constexpr int64_t kSignatureSize = sizeof kPhotoshopSignature;

uint32_t GetBE32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}
void PutBE32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}
void PutBE16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v >> 8);
  p[1] = static_cast<uint8_t>(v);
}

// The ResolutionInfo resource of the first APP13 marker gets the
// parameters' resolution (16.16 fixed point, unit inches).
void PatchResolution(TIOParamsVals& params) {
  const int32_t index = params.JpegMarkers.IndexOfMarker(kMarkerAPP13);
  if (index < 0) return;
  const uint8_t* source = params.JpegMarkers.MarkerData(index);
  const int64_t len = params.JpegMarkers.MarkerLength(index);
  if (source == nullptr) return;
  std::vector<uint8_t> copy(source, source + len);
  uint8_t* data = copy.data();
  static constexpr uint8_t kKey[] = {'8', 'B', 'I', 'M', 0x03, 0xED};
  for (int64_t i = 0; i + 6 <= len; ++i) {
    if (std::memcmp(data + i, kKey, 6) != 0) continue;
    int64_t p = i + 6;
    if (p >= len) return;
    const int64_t nameLen = data[p];
    p += (nameLen + 2) & ~int64_t{1};
    if (p + 4 > len) return;
    const uint32_t size = GetBE32(data + p);
    p += 4;
    if (size < 16 || p + 16 > len) return;
    PutBE32(data + p, static_cast<uint32_t>(params.DpiX) << 16);
    PutBE32(data + p + 8, static_cast<uint32_t>(params.DpiY) << 16);
    for (int64_t at : {4, 6, 12, 14}) PutBE16(data + p + at, 1);
    params.JpegMarkers.SetMarker(index, kMarkerAPP13, static_cast<int32_t>(len), data);
    return;
  }
}

// The IPTC resource itself: the records' Photoshop block without its
// signature.
std::vector<uint8_t> IptcResource(const TIMIPTCInfoList& list) {
  std::vector<uint8_t> block = list.BuildBlock(true);
  if (block.size() <= static_cast<size_t>(kSignatureSize)) return {};
  return std::vector<uint8_t>(block.begin() + kSignatureSize, block.end());
}

void StoreIptc(TIOParamsVals& params) {
  TIMMarkerList& markers = params.JpegMarkers;
  if (!(params.IptcRecords.UserChanged || (params.IptcRecords.Count() > 0 && markers.Count() == 0))) return;
  const std::vector<uint8_t> resource = IptcResource(params.IptcRecords);
  const int32_t index = markers.IndexOfMarker(kMarkerAPP13);
  std::vector<uint8_t> block;
  if (index >= 0 &&
      MergeIptcResource(markers.MarkerData(index), markers.MarkerLength(index), resource, block)) {
    // The other resources stay; a block left with no resource goes.
    if (block.size() <= static_cast<size_t>(kSignatureSize)) {
      markers.DeleteMarker(index);
    } else if (!markers.SetMarker(index, kMarkerAPP13, static_cast<int32_t>(block.size()), block.data())) {
      // Too large for one marker together: the IPTC resource alone, when
      // it fits; otherwise the marker stays as it was.
      std::vector<uint8_t> alone(kPhotoshopSignature, kPhotoshopSignature + kSignatureSize);
      alone.insert(alone.end(), resource.begin(), resource.end());
      if (!resource.empty()) markers.SetMarker(index, kMarkerAPP13, static_cast<int32_t>(alone.size()), alone.data());
    }
    return;
  }
  if (resource.empty()) {
    if (index >= 0) markers.DeleteMarker(index);
    return;
  }
  block.assign(kPhotoshopSignature, kPhotoshopSignature + kSignatureSize);
  block.insert(block.end(), resource.begin(), resource.end());
  if (index >= 0)
    markers.SetMarker(index, kMarkerAPP13, static_cast<int32_t>(block.size()), block.data());
  else
    markers.AddMarker(kMarkerAPP13, block.data(), static_cast<int32_t>(block.size()));
}

void StoreXmp(TIOParamsVals& params) {
  if (params.XmpPacket.empty()) return;
  TIMMarkerList& markers = params.JpegMarkers;
  for (int32_t i = 0; i < markers.Count(); ++i) {
    if (markers.MarkerType(i) == kMarkerAPP1 && XmpPacketStart(markers.MarkerData(i), markers.MarkerLength(i))) {
      markers.DeleteMarker(i);
      break;
    }
  }
  const std::vector<uint8_t> block = BuildXmpMarker(params);
  // A packet too large for one marker is not written.
  markers.AddMarker(kMarkerAPP1, block.data(), static_cast<int32_t>(block.size()));
}

}  // namespace
}  // namespace detail

bool MergeIptcResource(const uint8_t* Block, int64_t Length, const std::vector<uint8_t>& Resource,
                       std::vector<uint8_t>& Out) {
  using detail::kSignatureSize;
  if (Block == nullptr || Length < kSignatureSize ||
      std::memcmp(Block, detail::kPhotoshopSignature, kSignatureSize) != 0)
    return false;
  std::vector<uint8_t> out(Block, Block + kSignatureSize);
  bool placed = false;
  int64_t p = kSignatureSize;
  while (p < Length) {
    // A resource: "8BIM", id, even-padded name, size, even-padded data.
    if (p + 7 > Length || std::memcmp(Block + p, "8BIM", 4) != 0) return false;
    const uint16_t id = static_cast<uint16_t>((Block[p + 4] << 8) | Block[p + 5]);
    int64_t q = p + 6 + ((int64_t{Block[p + 6]} + 2) & ~int64_t{1});
    if (q + 4 > Length) return false;
    const int64_t size = detail::GetBE32(Block + q);
    q += 4;
    const int64_t end = q + size + (size & 1);
    if (q + size > Length) return false;
    const int64_t stop = end > Length ? Length : end;
    if (id == 0x0404) {
      if (!placed) out.insert(out.end(), Resource.begin(), Resource.end());
      placed = true;
    } else {
      out.insert(out.end(), Block + p, Block + stop);
    }
    p = stop;
  }
  if (!placed) out.insert(out.end(), Resource.begin(), Resource.end());
  Out = std::move(out);
  return true;
}

void PrepareJpegMarkers(TIOParamsVals& Params) {
  detail::PatchResolution(Params);
  detail::StoreIptc(Params);
  // A block no marker can carry leaves the EXIF marker as it was (the
  // encoder then keeps what the list holds).
  if (Params.ExifHasExifData) StoreExifMarker(Params);
  detail::StoreXmp(Params);
}
