// The effect table, the progress extents every member starts from and the
// mirrored stretch of the unroll members.
#include "imaging/view/transitions/imtransitiontable.h"

#include <algorithm>

#include "imaging/model/core/imarith.h"
#include "imaging/view/transitions/imtransitiontable_members.h"
#include "platform/gdi/text/fonts.h"

namespace {
// Table entries by family: the number picks the member's rectangles or region.
template <int N>
void Rects(TCanvas& Canvas, const TBitmap&, const TBitmap& ToImage, const TRect& Area, int32_t Scale,
           int32_t Percent, const TEffectRandom&) {
  PaintRectMember(N, Canvas, ToImage, Area, Scale, Percent);
}

template <int N>
void Regions(TCanvas& Canvas, const TBitmap&, const TBitmap& ToImage, const TRect& Area, int32_t Scale,
             int32_t Percent, const TEffectRandom& Random) {
  PaintRegionMember(N, Canvas, ToImage, Area, Scale, Percent, Random);
}
}  // namespace

// The names are shown to users and stored by callers as they stand, letter
// case included ("Push up and Slide out" beside "Push Left and Slide out").
const std::array<TEffect, kEffectCount> EffectTable = {
    TEffect{"Cross Fade", nullptr},
    TEffect{"Fade Out", nullptr},
    TEffect{"Fade In", nullptr},
    TEffect{"Fade Out then In", nullptr},
    TEffect{"Wipe Left to Right", nullptr},
    TEffect{"Wipe Left to Right 2", nullptr},
    TEffect{"Wipe Right to Left", nullptr},
    TEffect{"Wipe Right to Left 2", nullptr},
    TEffect{"Wipe Top to Bottom", nullptr},
    TEffect{"Wipe Top to Bottom 2", nullptr},
    TEffect{"Wipe Bottom to Top", nullptr},
    TEffect{"Wipe Bottom to Top 2", nullptr},
    TEffect{"Slide from Top Left", nullptr},
    TEffect{"Slide from Top Right", nullptr},
    TEffect{"Slide from Bottom Left", nullptr},
    TEffect{"Slide from Bottom Right", nullptr},
    TEffect{"Push Left to Right", nullptr},
    TEffect{"Slide Out Left to Right", nullptr},
    TEffect{"Push Right to Left", nullptr},
    TEffect{"Slide Out Right to Left", nullptr},
    TEffect{"Push Top to Bottom", nullptr},
    TEffect{"Slide Out Top to Bottom", nullptr},
    TEffect{"Push Bottom to Top", nullptr},
    TEffect{"Slide Out Bottom to Top", nullptr},
    TEffect{"Random Points", nullptr},
    TEffect{"Random Boxes", nullptr},
    TEffect{"Wipe Out from Center", nullptr},
    TEffect{"Wipe In to Center", nullptr},
    TEffect{"Expand Out from Center", nullptr},
    TEffect{"Expand In to Center", nullptr},
    TEffect{"Expand from Left", &Rects<31>},
    TEffect{"Expand from Right", &Rects<32>},
    TEffect{"Expand from Top", &Rects<33>},
    TEffect{"Expand from Bottom", &Rects<34>},
    TEffect{"Expand from Top Left", &Rects<35>},
    TEffect{"Expand from Top Right", &Rects<36>},
    TEffect{"Expand from Bottom Left", &Rects<37>},
    TEffect{"Expand from Bottom Right", &Rects<38>},
    TEffect{"Expand in from Left", &Rects<39>},
    TEffect{"Expand in from Right", &Rects<40>},
    TEffect{"Expand in from Top", &Rects<41>},
    TEffect{"Expand in from Bottom", &Rects<42>},
    TEffect{"Expand in to Vertical Center", &Rects<43>},
    TEffect{"Expand in to Horizon", &Rects<44>},
    TEffect{"Expand in from Sides", &Rects<45>},
    TEffect{"Expand in from Top and Bottom", &Rects<46>},
    TEffect{"Expand out from Horizon", &Rects<47>},
    TEffect{"Expand out from Vertical Center", &Rects<48>},
    TEffect{"Wipe from Top Left", &Rects<49>},
    TEffect{"Wipe from Top Right", &Rects<50>},
    TEffect{"Wipe from Bottom Left", &Rects<51>},
    TEffect{"Wipe from Bottom Right", &Rects<52>},
    TEffect{"Wipe from Horizon", &Rects<53>},
    TEffect{"Wipe in from Sides", &Rects<54>},
    TEffect{"Wipe out from Vertical Center", &Rects<55>},
    TEffect{"Build up from Left", &Rects<56>},
    TEffect{"Build up from Right", &Rects<57>},
    TEffect{"Build up from Top", &Rects<58>},
    TEffect{"Build up from Bottom", &Rects<59>},
    TEffect{"Unroll from Left", &Rects<60>},
    TEffect{"Unroll from Right", &Rects<61>},
    TEffect{"Unroll from Top", &Rects<62>},
    TEffect{"Unroll from Bottom", &Rects<63>},
    TEffect{"Slide in from Left", &Rects<64>},
    TEffect{"Slide in from Right", &Rects<65>},
    TEffect{"Slide in from Top", &Rects<66>},
    TEffect{"Slide in from Bottom", &Rects<67>},
    TEffect{"Slide in from Top and Bottom", &Rects<68>},
    TEffect{"Shrink to Top Left", &Rects<69>},
    TEffect{"Shrink to Top Right", &Rects<70>},
    TEffect{"Shrink to Bottom Left", &Rects<71>},
    TEffect{"Shrink to Bottom Right", &Rects<72>},
    TEffect{"Shrink to Center", &Rects<73>},
    TEffect{"Quarters Wipe in to Center", &Rects<74>},
    TEffect{"Quarters Expand to Center", &Rects<75>},
    TEffect{"Quarters Slide in to Center", &Rects<76>},
    TEffect{"Curved Wipe from Left", &Regions<77>},
    TEffect{"Curved Wipe from Right", &Regions<78>},
    TEffect{"Curved Wipe from Top", &Regions<79>},
    TEffect{"Curved Wipe from Bottom", &Regions<80>},
    TEffect{"Bars in from Left", &Regions<81>},
    TEffect{"Bars in from Right", &Regions<82>},
    TEffect{"Bars from Top", &Regions<83>},
    TEffect{"Bars from Bottom", &Regions<84>},
    TEffect{"Bars Left then Right", &Regions<85>},
    TEffect{"Bars Right then Left", &Regions<86>},
    TEffect{"Bars Top then Bottom", &Regions<87>},
    TEffect{"Bars Bottom then Top", &Regions<88>},
    TEffect{"Bars from both Sides", &Regions<89>},
    TEffect{"Bars from Top and Bottom", &Regions<90>},
    TEffect{"Shredded from Left", &Regions<91>},
    TEffect{"Shredded from Right", &Regions<92>},
    TEffect{"Shredded from Top", &Regions<93>},
    TEffect{"Shredded from Bottom", &Regions<94>},
    TEffect{"Shredded from Top and Left", &Regions<95>},
    TEffect{"Shredded from Top and Right", &Regions<96>},
    TEffect{"Shredded from Bottom and Left", &Regions<97>},
    TEffect{"Shredded from Bottom and Right", &Regions<98>},
    TEffect{"Shredded from Horizon and Left", &Regions<99>},
    TEffect{"Shredded from Horizon and Right", &Regions<100>},
    TEffect{"Shredded from Top and Vertical Center", &Regions<101>},
    TEffect{"Shredded from Bottom and Vertical Center", &Regions<102>},
    TEffect{"Shredded to Center", &Regions<103>},
    TEffect{"Shredded from Center", &Regions<104>},
    TEffect{"Shredded in to Horizon", &Regions<105>},
    TEffect{"Shredded in to Vertical Center", &Regions<106>},
    TEffect{"Shredded out from Horizon", &Regions<107>},
    TEffect{"Shredded out from Vertical Center", &Regions<108>},
    TEffect{"Rectangular Shred", &Regions<109>},
    TEffect{"Triangular Shred to Top Left", &Regions<110>},
    TEffect{"Curved Wipe from Top Left", &Regions<111>},
    TEffect{"Curved Wipe from Top Right", &Regions<112>},
    TEffect{"Curved Wipe from Bottom Left", &Regions<113>},
    TEffect{"Curved Wipe from Bottom Right", &Regions<114>},
    TEffect{"Circular Wipe from Center", &Regions<115>},
    TEffect{"Circular Wipe to Center", &Regions<116>},
    TEffect{"Crisscross Wipe from Top Left", &Regions<117>},
    TEffect{"Crisscross Wipe from Top Right", &Regions<118>},
    TEffect{"Crisscross Wipe from Bottom Left", &Regions<119>},
    TEffect{"Crisscross Wipe from Bottom Right", &Regions<120>},
    TEffect{"Crisscross Wipe Bounce from Top Left", &Regions<121>},
    TEffect{"Crisscross Wipe Bounce from Top Right", &Regions<122>},
    TEffect{"Crisscross Wipe Bounce from Bottom Left", &Regions<123>},
    TEffect{"Crisscross Wipe Bounce from Bottom Right", &Regions<124>},
    TEffect{"Crisscross Wipe from Left Right and Top", &Regions<125>},
    TEffect{"Crisscross Wipe from Left Right and Bottom", &Regions<126>},
    TEffect{"Crisscross Wipe from Left Top and Bottom", &Regions<127>},
    TEffect{"Crisscross Wipe from Top Left Right and Bottom", &Regions<128>},
    TEffect{"Crisscross Wipe from Right Top and Bottom", &Regions<129>},
    TEffect{"Crisscross Wipe from Bottom Left Top Right", &Regions<130>},
    TEffect{"Wipe diagonal from Top Left", &Regions<131>},
    TEffect{"Wipe diagonal from Top Right", &Regions<132>},
    TEffect{"Wipe diagonal from Bottom Left", &Regions<133>},
    TEffect{"Wipe diagonal from Bottom Right", &Regions<134>},
    TEffect{"Diagonal Sweep Clockwise", &Regions<135>},
    TEffect{"Diagonal Sweep Counter-Clockwise", &Regions<136>},
    TEffect{"Sweep Clockwise", &Regions<137>},
    TEffect{"Sweep Counter-Clockwise", &Regions<138>},
    TEffect{"Starburst Clockwise from Center", &Regions<139>},
    TEffect{"Rotational Rectangle", &Regions<140>},
    TEffect{"Rotational Star", &Regions<141>},
    TEffect{"Speckled Wipe from Left", &Regions<142>},
    TEffect{"Speckled Wipe from Right", &Regions<143>},
    TEffect{"Speckled Wipe from Top", &Regions<144>},
    TEffect{"Speckled Wipe from Bottom", &Regions<145>},
    TEffect{"Push Left and Slide out", &Rects<146>},
    TEffect{"Push Right and Slide out", &Rects<147>},
    TEffect{"Push up and Slide out", &Rects<148>},
    TEffect{"Push down and Slide out", &Rects<149>},
    TEffect{"Push and Squeeze Left", &Rects<150>},
    TEffect{"Push and Squeeze Right", &Rects<151>},
    TEffect{"Push and Squeeze up", &Rects<152>},
    TEffect{"Push and Squeeze down", &Rects<153>},
    TEffect{"Horizontal Blinds", &Regions<154>},
    TEffect{"Vertical Blinds", &Regions<155>},
    TEffect{"Uneven Blinds from Left", &Regions<156>},
    TEffect{"Uneven Blinds from Right", &Regions<157>},
    TEffect{"Uneven Blinds from Top", &Regions<158>},
    TEffect{"Uneven Blinds from Bottom", &Regions<159>},
    TEffect{"Rectangles from the Left", &Regions<160>},
    TEffect{"Rectangles from the Right", &Regions<161>},
    TEffect{"Rectangles from the Top", &Regions<162>},
    TEffect{"Rectangles from the Bottom", &Regions<163>},
};

TProgressExtents ProgressExtents(const TRect& Area, int32_t Scale, int32_t Percent) {
  TProgressExtents e;
  const int32_t percent = std::clamp(Percent, 0, 100);
  e.W = ClampTo32(int64_t{Area.Right} - Area.Left);
  e.H = ClampTo32(int64_t{Area.Bottom} - Area.Top);
  if (e.W >= e.H) {
    e.XP = MulDiv(e.W, percent, 100);
    e.YP = MulDiv(e.XP, e.H, e.W);
    e.S = MulDiv(e.W, Scale, 90);
  } else {
    e.YP = MulDiv(e.H, percent, 100);
    e.XP = MulDiv(e.YP, e.W, e.H);
    e.S = MulDiv(e.H, Scale, 90);
  }
  return e;
}

void MirrorStretch(TCanvas& Canvas, const TRect& Dest, const TBitmap& Bitmap, const TRect& Src, bool MirrorH,
                   bool MirrorV) {
  const TRect src = Rect(std::max(Src.Left, 0), std::max(Src.Top, 0), std::min(Src.Right, Bitmap.Width()),
                         std::min(Src.Bottom, Bitmap.Height()));
  Canvas.StretchBltMode = HALFTONE;
  // Nothing of the bitmap inside Src: nothing to stretch (a reversed
  // remainder must not turn into a mirrored source).
  if (src.Right <= src.Left || src.Bottom <= src.Top) return;
  TRect dest = Dest;
  if (MirrorH) dest = Rect(Dest.Right + 1, dest.Top, Dest.Left - 1, dest.Bottom);
  if (MirrorV) dest = Rect(dest.Left, Dest.Bottom + 1, dest.Right, Dest.Top - 1);
  const uint32_t mode = Canvas.CopyMode;
  Canvas.CopyMode = cmSrcCopy;
  Canvas.CopyFromBitmap(dest, Bitmap, src);
  Canvas.CopyMode = mode;
}
