// TEMPORARY stand-in until the parameter object arrives; removed on merge.
#pragma once
#include <cstdint>
#include <string>
class TBitmap;
class TIOParamsOwner {
 public:
  virtual ~TIOParamsOwner() = default;
  virtual TBitmap* GetVclBitmap() = 0;
  virtual void AttachedViewSetDpiX(int32_t Value) = 0;
  virtual void AttachedViewSetDpiY(int32_t Value) = 0;
};
class TIOParamsVals {
 public:
  explicit TIOParamsVals(TIOParamsOwner* Owner = nullptr);
  TIOParamsOwner* OwnerIO = nullptr;
  std::string FileName;
  int32_t FileKind = 0;
  int32_t Width = 0, Height = 0;
  int32_t DpiX = 0, DpiY = 0;
  double ExifXResolution = 0, ExifYResolution = 0;
  uint8_t IsNativePixelFormat = 0;
  void SetDpiX(int32_t v);
  void SetDpiY(int32_t v);
  void ResetMetadata() {}
};
