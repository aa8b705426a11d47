// The class library's metafile: a Windows metafile (WMF, with or without its
// placeable header) or an enhanced metafile (EMF) held as its bytes, with a
// size in pixels at 96 pixels per inch, played onto a canvas by our own
// record player (metaplay.h) with the system's drawing rules: aliased,
// integer device coordinates, lines without their end point.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gdi/canvas/graphics.h"

class TMetafile : public TGraphic {
 public:
  // Size in pixels: from the placeable header's bounding box and units per
  // inch, from the window extent of a WMF without it, or from the frame of
  // an EMF; set values replace them (the picture is scaled when drawn).
  int32_t Width() const override { return width_; }
  int32_t Height() const override { return height_; }
  void SetWidth(int32_t value) { width_ = value < 0 ? 0 : value; }
  void SetHeight(int32_t value) { height_ = value < 0 ? 0 : value; }
  bool Empty() const override { return data_.empty(); }
  // True for an enhanced metafile.
  bool Enhanced() const { return enhanced_; }

  // Plays the records scaled into `rect`. Records that lie about their size,
  // point counts or objects are skipped.
  void Draw(TCanvas& canvas, const TRect& rect) const override;
  // Raises EInvalidGraphic "Metafile is not valid" for bytes that are
  // neither kind; the metafile then stays as it was.
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) const override;
  const char* ClassName() const override { return "TMetafile"; }
  // Drawn on white at its own size, at most kMaxMetafilePixels.
  void DecodeTo24Bit(TBitmap& dest, TGraphicReadFailure& damage, const TCmykRowConverter& cmykToBgr) override;

  const std::vector<uint8_t>& Data() const { return data_; }

 private:
  std::vector<uint8_t> data_;
  bool enhanced_ = false;
  int32_t width_ = 0;
  int32_t height_ = 0;
};
