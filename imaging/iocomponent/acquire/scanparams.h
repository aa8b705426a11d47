// The scanner and print-preview settings every I/O component owns: the
// scanner settings say how the component's scans are made (see
// ScanRequestFromParams); freeing them releases the TWAIN state they share
// with the component's sessions. Nothing here prints.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "imaging/iocomponent/acquire/imtwain.h"
#include "imaging/iocomponent/acquire/scanjob.h"
#include "imaging/model/core/imcontainers.h"

class TImagingIO;

class TIMTWainParams {
 public:
  explicit TIMTWainParams(TImagingIO* Owner);
  ~TIMTWainParams();
  TIMTWainParams(const TIMTWainParams&) = delete;
  TIMTWainParams& operator=(const TIMTWainParams&) = delete;

  // Frees the source records, clears the capability lists and puts every
  // setting back to its reset value.
  void Reset();

  TImagingIO* Owner() const { return owner_; }

  // Identity records of the sources found, and whether the list is valid.
  std::vector<std::vector<uint8_t>> SourceRecords;
  bool SourceListValid = false;
  // Whether the capability lists below hold the selected source's values.
  bool CapabilitiesValid = false;
  TTwainShared Shared;

  // Capability values of the selected source (items, with range and current
  // value in each list's Extra).
  TIMDoubleList XResolution;
  TIMDoubleList YResolution;
  TIMDoubleList XScaling;
  TIMDoubleList YScaling;
  TIMIntegerList PixelType;
  TIMIntegerList BitDepth;
  TIMIntegerList Orientation;
  TIMDoubleList Contrast;
  TIMDoubleList Brightness;
  TIMIntegerList StandardSize;
  TIMDoubleList Threshold;
  TIMDoubleList Rotation;

  // Settings, with their reset values.
  uint8_t VisibleDialog = 1;
  uint8_t CompatibilityMode = 0;
  int32_t SelectedSource = 0;
  double Gamma = 2.2;
  double AcquireFrameLeft = 0;
  double AcquireFrameTop = 0;
  bool FeederEnabled = false;
  bool AutoFeed = false;
  bool DuplexEnabled = false;
  bool AutoBrightness = false;
  bool AutoDeskew = false;
  bool AutoBorderDetection = false;
  bool AutoRotate = false;
  bool UndefinedImageSize = false;
  double AcquireFrameRight = -1.0;
  double AcquireFrameBottom = -1.0;
  bool AcquireFrameEnabled = false;
  uint8_t BufferedTransfer = 1;
  std::array<uint8_t, 16> SourceIdentity{};
  uint8_t ProgressIndicators = 1;
  uint8_t CloseSourceAfterAcquire = 1;
  uint8_t ModalDialog = 0;
  uint8_t ShowSettingsOnly = 0;

  // The application's identity as sources see it.
  std::string AppManufacturer;
  std::string AppProductFamily;
  std::string AppProductName;
  std::string AppVersionInfo;
  int32_t LastError = 0;
  std::string LastErrorText;

 private:
  TImagingIO* owner_;
};

// What a scan asks of the device, from the settings (TWAIN's meanings); an
// empty list or a switched-off frame keeps the device's own value:
//   XResolution.Items(0)  dots per inch (YResolution.Items(0) for the
//                         vertical one when given)
//   PixelType.Items(0)    0 black and white -> line art, 1 gray -> gray,
//                         2 RGB -> colour; other types keep the device's mode
//   BitDepth.Items(0)     bits per sample (1, 8, 16)
//   AcquireFrameEnabled   AcquireFrameLeft, Top, Right, Bottom in inches
//                         from the glass's top-left corner; a negative
//                         right or bottom edge means as far as the device goes
TScanRequest ScanRequestFromParams(TIMTWainParams& Params);

class TIOPrintPreviewParams {
 public:
  // Margins in inches.
  double MarginLeft = 1.0;
  double MarginTop = 1.0;
  double MarginRight = 1.0;
  double MarginBottom = 1.0;
  // 4: centred on the page; 1: fitted to the page.
  uint8_t Position = 4;
  uint8_t Size = 1;
  // Printed size in inches; -1 takes the image's own.
  double Width = -1.0;
  double Height = -1.0;
  double Gamma = 1.0;
};
