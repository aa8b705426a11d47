#include "imaging/io/acquire/scanparams.h"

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
