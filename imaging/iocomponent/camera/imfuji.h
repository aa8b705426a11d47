#pragma once
// Turns a sensor image stored 45 degrees rotated (Fuji SuperCCD) upright.

class TIMBitmap;

// Replace an imRGB48 (FujiUnrotate48) or im24RGB (FujiUnrotate24) image by
// its un-rotated form, 2R x N pixels with R the last lit column of row 0 and
// N = 2 (W - L) - 4, L the leading black pixels of row 0. When either size
// is not positive the image is left as it is.
void FujiUnrotate48(TIMBitmap& Bitmap);
void FujiUnrotate24(TIMBitmap& Bitmap);
