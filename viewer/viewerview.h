// The viewer's display control: a picture fitted into the window stays
// fitted while the window changes size, until the person zooms; and a
// message (why a picture cannot be shown) stays readable over the view.
#pragma once

#include <cstdint>
#include <string>

#include "imaging/view/vect/imvect.h"

class TViewerView : public TImagingVect {
 public:
  enum TFit : uint8_t {
    vfNone,    // the zoom stays as it is
    vfShrink,  // a picture larger than the window is shrunk into it, a smaller one shows at 100 %
    vfWindow,  // the picture fills the window as far as its shape allows, small ones enlarged
  };

  explicit TViewerView(TComponent* AOwner = nullptr);

  // Zooms as How says and keeps doing so on every change of size; vfNone
  // only forgets the fit.
  void FitPicture(TFit How);
  // The fit in force: vfNone once the zoom was changed in another way.
  TFit Fitted();

  // Drawn centred over the view while not empty.
  const std::string& Message() const { return message_; }
  void SetMessage(const std::string& Text);

  // The filter a picture shown smaller than it is is drawn through (rfNone:
  // every shown pixel one picture pixel, as the control draws by default).
  // A picture shown at its size or larger keeps its pixels sharp.
  TResampleFilter ShrinkFilter = rfNone;

 protected:
  void WMSize(TMessage& Message) override;
  // The picture's filter follows the zoom (the maps are made again before
  // every composition).
  void UpdateZoomMaps() override;

 private:
  void DrawMessage(TCanvas& Canvas, const TRect& Area);

  TFit fit_ = vfNone;
  double fitZoom_ = 0;  // the zoom the last fit chose
  bool fitting_ = false;
  std::string message_;
};
