// The class library's extra controls: the image control with its picture,
// and the panel. Both are windowed controls that paint on their own
// surface.
//
// Which property changes fire events: none. TPanel.Color, Caption or
// ParentBackground := and TImage.Picture changes only repaint; a user's click
// on either fires OnClick.
#pragma once

#include <functional>
#include <memory>

#include "platform/components.h"
#include "platform/gdi/canvas/graphics.h"
#include "platform/gdi/canvas/picture.h"
#include "platform/ui/stdctrls.h"

// The image control: shows its picture at its own size from the top-left
// corner (or centred, or stretched, proportionally when asked), the parent's
// colour around it. Whoever holds a reference to one asks for its free
// notice (TComponent::FreeNotification); the picture is gone by the time
// the notice arrives.
class TImage : public TCustomControl {
 public:
  TImage();
  TPicture& Picture() { return picture_; }
  bool Stretch = false;
  bool Center = false;
  // With Stretch: keep the picture's aspect ratio (and never enlarge it).
  bool Proportional = false;
  // Where the picture is drawn in the client area.
  TRect DestRect() const;

 protected:
  void Paint() override;

 private:
  TPicture picture_;
};

enum TPanelBevel : uint8_t { bvNone, bvLowered, bvRaised, bvSpace };

// A raised box with a centred caption that holds other controls; colour
// panels (ParentBackground false) show their Color as a swatch.
class TPanel : public TCaptionControl {
 public:
  TPanel();
  TPanelBevel BevelOuter = bvRaised;
  TPanelBevel BevelInner = bvNone;
  int32_t BevelWidth = 1;
  TAlignment Alignment = taCenter;
  // Show the parent's colour rather than Color (the default).
  bool ParentBackground = true;
  void SetColor(TColor value);
  void SetParentBackground(bool value);

 protected:
  void Paint() override;
};
