// The viewer's display control: a picture fitted into the window stays
// fitted while the window changes size, until the person zooms; a shrunk
// picture may be drawn smooth; a message (why a picture cannot be shown)
// and the keys' help stay readable over the view; the background may be a
// plain dark grey with a chessboard only behind transparent pixels.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "imaging/view/vect/imvect.h"
#include "viewer/viewerkeys.h"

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
  // Take hands a new picture to the control; the picture is laid out at
  // once at the zoom How gives it and fitted so from then on. Laid out at
  // the old zoom first, scroll bars would come and go on the way, each one
  // resizing the client area and the surface behind it.
  void TakeFitted(const std::function<void()>& Take, TFit How);
  // How often the client area changed its size (scroll bars that came or
  // went included).
  int64_t ClientSizeChanges() const { return clientSizeChanges_; }
  // The fit in force: vfNone once the zoom was changed in another way.
  TFit Fitted();

  // Drawn centred over the view while not empty.
  const std::string& Message() const { return message_; }
  void SetMessage(const std::string& Text);

  // The filter a picture shown smaller than it is is drawn through (rfNone:
  // every shown pixel one picture pixel, as the control draws by default).
  // A picture shown at its size or larger keeps its pixels sharp.
  TResampleFilter ShrinkFilter = rfNone;

  // Shown over the view while not empty (SetKeyHelp({}) hides it).
  const std::vector<TKeyHelpLine>& KeyHelp() const { return keyHelp_; }
  void SetKeyHelp(std::vector<TKeyHelpLine> Lines);

  // Desktop viewers' background: a plain dark grey around the picture, the
  // chessboard only under a picture with an alpha channel (where it shows
  // through the transparent pixels only). Off: the control's background
  // style as set.
  void SetPlainBackground(bool Value);

  // Called before the wheel zooms the picture, in (true) or out; false
  // leaves the zoom as it is.
  std::function<bool(bool In)> BeforeWheelZoom;

 protected:
  void WMSize(TMessage& Message) override;
  void WMMouseWheel(TMessage& Message) override;
  // The picture's filter follows the zoom (the maps are made again before
  // every composition).
  void UpdateZoomMaps() override;

 private:
  void DrawMessage(TCanvas& Canvas, const TRect& Area);
  void DrawPlainBackground(TCanvas& Canvas, const TRect& Area);

  TFit fit_ = vfNone;
  double fitZoom_ = 0;  // the zoom the last fit chose
  bool fitting_ = false;
  int64_t clientSizeChanges_ = 0;
  std::string message_;
  std::vector<TKeyHelpLine> keyHelp_;
  bool plainBackground_ = false;
};
