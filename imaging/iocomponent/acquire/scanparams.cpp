#include "imaging/iocomponent/acquire/scanparams.h"

TIMTWainParams::TIMTWainParams(TImagingIO* Owner) : owner_(Owner) { Reset(); }

TIMTWainParams::~TIMTWainParams() {
  // Components carry no window of their own here, so the owner's window is 0.
  ReleaseTwainState(Shared, 0);
  Reset();
}

void TIMTWainParams::Reset() {
  SourceRecords.clear();
  SourceListValid = false;
  CapabilitiesValid = false;
  for (TIMList* list : std::initializer_list<TIMList*>{&XResolution, &YResolution, &XScaling, &YScaling, &PixelType,
                                                       &BitDepth, &Orientation, &Contrast, &Brightness,
                                                       &StandardSize, &Threshold, &Rotation})
    list->Clear();
  VisibleDialog = 1;
  CompatibilityMode = 0;
  SelectedSource = 0;
  Gamma = 2.2;
  AcquireFrameLeft = 0;
  AcquireFrameTop = 0;
  FeederEnabled = AutoFeed = DuplexEnabled = false;
  AutoBrightness = AutoDeskew = AutoBorderDetection = AutoRotate = UndefinedImageSize = false;
  AcquireFrameRight = -1.0;
  AcquireFrameBottom = -1.0;
  AcquireFrameEnabled = false;
  BufferedTransfer = 1;
  SourceIdentity.fill(0);
  ProgressIndicators = 1;
  CloseSourceAfterAcquire = 1;
  ModalDialog = 0;
  ShowSettingsOnly = 0;
  AppManufacturer.clear();
  AppProductFamily.clear();
  AppProductName.clear();
  AppVersionInfo.clear();
  LastError = 0;
  LastErrorText.clear();
}

TScanRequest ScanRequestFromParams(TIMTWainParams& Params) {
  TScanRequest r;
  constexpr double kMmPerInch = 25.4;
  if (Params.XResolution.Count > 0 && Params.XResolution.Items(0) > 0) r.ResolutionX = Params.XResolution.Items(0);
  if (Params.YResolution.Count > 0 && Params.YResolution.Items(0) > 0) r.ResolutionY = Params.YResolution.Items(0);
  if (Params.PixelType.Count > 0) {
    switch (Params.PixelType.Items(0)) {
      case 0: r.Mode = scmLineArt; break;
      case 1: r.Mode = scmGray; break;
      case 2: r.Mode = scmColor; break;
      default: break;
    }
  }
  if (Params.BitDepth.Count > 0 && Params.BitDepth.Items(0) > 0) r.Depth = Params.BitDepth.Items(0);
  if (Params.AcquireFrameEnabled) {
    r.AreaSet = true;
    r.LeftMm = Params.AcquireFrameLeft * kMmPerInch;
    r.TopMm = Params.AcquireFrameTop * kMmPerInch;
    r.RightMm = Params.AcquireFrameRight < 0 ? -1 : Params.AcquireFrameRight * kMmPerInch;
    r.BottomMm = Params.AcquireFrameBottom < 0 ? -1 : Params.AcquireFrameBottom * kMmPerInch;
  }
  return r;
}
