// The pixel rules of the aliased drawing calls (canvas, device-context
// calls, blits and the metafile player), written down once: where the calls
// fix what is drawn but not every pixel, the value chosen here is the one
// every drawing path keeps, and the tests check each rule on tiny bitmaps.
//
// Lines
//  - A one-pixel line from A to B paints the points A + round(i/n * (B - A))
//    for i = 0 .. n-1, n = max(|dx|, |dy|), halves rounded up (towards the
//    larger coordinate); the end point B is left out. LineDDA reports exactly
//    these points, in this order (TLineStepper).
//  - psClear draws nothing. Cosmetic dashes count pixels along the line:
//      psDash 18 on 6 off, psDot 3 on 3 off, psDashDot 9 on 6 off 3 on 6 off,
//      psDashDotDot 9 on 3 off 3 on 3 off 3 on 3 off.
//    The count runs on from one segment of a polyline (or polygon outline)
//    to the next; every separate LineTo starts it afresh. Gaps are filled
//    with the background colour while the background mode is OPAQUE.
//  - Pens wider than one pixel draw solid (dash styles ignored) with round
//    caps and joins: the union of a band per segment and a disc per point,
//    centred on the pixel centres, each pixel painted once. psInsideFrame
//    draws lines as psSolid.
//  - The pen's mode is one of the sixteen binary raster operations
//    (rasterops.h) applied to the 24-bit colours.
//
// Filled shapes (brush inside, pen outline; bsClear leaves the inside)
//  - FillRect and FrameRect cover [L, R) x [T, B).
//  - Rectangle, RoundRect and Ellipse work on the pixel set of the figure in
//    [L, R) x [T, B): the pixels whose centres lie inside (the scan
//    converter, scanconvert.h; the set CreateRoundRectRgn gives, an ellipse
//    being a round rectangle with corners as large as the box). A one-pixel
//    pen paints the set's border pixels (those with a 4-neighbour outside);
//    the brush fills the rest. A wider pen w (a = (w-1)/2, b = w - 1 - a) is
//    the set of the figure grown by a less the set shrunk by b + 1, its
//    corner radii grown and shrunk alike (a rectangle's outer corners are
//    rounded by a, the round joins); psInsideFrame instead keeps the pen in
//    the box: the figure less the figure shrunk by w. Drawn with pen and
//    brush of one colour, the shape is exactly its region's pixel set.
//  - Arc paints the pixels of the ellipse's outline whose centres lie
//    counter-clockwise (as seen on screen) from the ray through the start
//    point to the ray through the end point; equal rays give the whole
//    outline.
//  - Polygon fills through the region converter (even-odd, or non-zero
//    after SetPolyFillMode(WINDING)), then outlines the closed polyline.
//  - Hatch brushes are 8 x 8 patterns anchored at device (0, 0) whatever
//    the shape's origin; the gaps stay untouched (transparent background)
//    unless the background mode was set OPAQUE.
//
// DrawEdge (BF_RECT on [L, R) x [T, B))
//  - The outer ring is the border of the rectangle, the inner ring the
//    border of the rectangle shrunk by one. Top and left sides cover row T
//    columns L .. R-2 and column L rows T .. B-2; bottom and right cover
//    row B-1 and column R-1 whole, so the bottom-left and top-right corners
//    take the bottom-right colour.
//  - EDGE_SUNKEN: outer top-left clBtnShadow, outer bottom-right
//    clBtnHighlight, inner top-left cl3DDkShadow, inner bottom-right
//    cl3DLight. EDGE_RAISED: outer cl3DLight / cl3DDkShadow, inner
//    clBtnHighlight / clBtnShadow.
//
// GradientFill (rectangles)
//  - Channel c of column (or row) i of n, from 16-bit vertex values c0, c1:
//    c0 + (c1 - c0) * i / (n - 1) rounded half up on the 16-bit values, then
//    its top byte. Both end columns carry exactly their vertex colours; a
//    single column carries c0.
//
// Blits (BitBlt, StretchBlt, StretchDIBits, CopyRect, Draw, StretchDraw)
//  - Negative extents mirror: extent -n at x covers columns x-n .. x-1 and
//    source column 0 lands on x-1 (rows alike); a mirrored source rectangle
//    mirrors the same way.
//  - Nearest modes (BLACKONWHITE, WHITEONBLACK, COLORONCOLOR): destination
//    pixel d of an extent D over a source extent S takes source pixel
//    trunc(d * S / D).
//  - HALFTONE: an area average. Along each axis destination pixel d covers
//    [d*S, (d+1)*S) and source pixel s covers [s*D, (s+1)*D) on a common
//    integer scale; the weight of s is the length of the overlap, so the
//    weights of one destination pixel sum to S per axis and to S_x * S_y
//    in all, and each channel is (sum of weight * value + total / 2) / total
//    (integer, halves up). 2:1 averages 2 x 2 blocks, 3:1 3 x 3 blocks.
//  - Scale 1 is an exact copy in every mode. Copies within one bitmap read
//    the source as it was before the copy, whatever the overlap.
#pragma once

#include <array>

// Dash patterns of cosmetic pens, lengths in pixels: on, off, on, off ...
inline constexpr std::array<int, 2> kDashPattern{18, 6};
inline constexpr std::array<int, 2> kDotPattern{3, 3};
inline constexpr std::array<int, 4> kDashDotPattern{9, 6, 3, 6};
inline constexpr std::array<int, 6> kDashDotDotPattern{9, 3, 3, 3, 3, 3};
