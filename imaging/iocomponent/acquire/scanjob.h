// One scan from start to picture: the settings asked of the device, the
// started scan as the loop sees it (frames of bytes), and the loop that
// reads them into a bitmap with progress and cancel. The device library's
// session implements TScanSession; tests give the loop sessions of their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "imaging/iocomponent/acquire/scanframes.h"

class TIMBitmap;

// Scan modes a request may ask for; scmDefault keeps the device's.
enum TScanMode : uint8_t { scmDefault = 0, scmLineArt = 1, scmGray = 2, scmColor = 3 };

// Settings for one scan. A value left at its "unset" keeps the device's
// default; values the device does not offer are left to it too.
struct TScanRequest {
  double ResolutionX = 0;  // dots per inch; 0 unset
  double ResolutionY = 0;  // 0: the same as ResolutionX
  TScanMode Mode = scmDefault;
  int32_t Depth = 0;  // bits per sample; 0 unset
  // Scan area in millimetres from the top-left corner of the glass; a
  // negative right or bottom edge means the device's largest.
  bool AreaSet = false;
  double LeftMm = 0;
  double TopMm = 0;
  double RightMm = -1;
  double BottomMm = -1;
};

// A scan the device has accepted. The loop calls StartFrame, then Read until
// it answers 0, for each frame, and End once at the end whatever happened.
class TScanSession {
 public:
  virtual ~TScanSession() = default;
  // Starts the next frame and tells its geometry; false with Error set.
  virtual bool StartFrame(TScanFrameParams& Params, std::string& Error) = 0;
  // Up to Size bytes into Buffer: the count read, 0 at the end of the
  // frame, -1 on an error (Error set).
  virtual int64_t Read(uint8_t* Buffer, size_t Size, std::string& Error) = 0;
  // Ends the scan (finished, cancelled or failed).
  virtual void End() = 0;
  // The resolution the device scans at, in dots per inch; false when it
  // does not say.
  virtual bool Resolution(double& X, double& Y) { return false; }
};

// What a finished scan tells besides the picture.
struct TScanReport {
  std::string Error;  // why it failed; empty otherwise
  double DpiX = 0;    // the device's resolution; 0 when it did not say
  double DpiY = 0;
};

// Percentage done; answer false to stop the scan.
using TScanProgress = std::function<bool(int32_t Percent)>;

enum TScanOutcome : uint8_t { soDone = 0, soCancelled = 1, soFailed = 2 };

// Reads every frame of the session into a picture and, only when the whole
// picture has come, makes Bitmap a copy of it. Progress is asked after each
// block; a false answer ends the scan as cancelled. A cancel or failure
// leaves Bitmap as it was; Error tells why a scan failed.
TScanOutcome RunScan(TScanSession& Session, const TScanProgress& Progress, TIMBitmap& Bitmap, std::string& Error,
                     int64_t PixelBudget = kMaxImagePixels);
