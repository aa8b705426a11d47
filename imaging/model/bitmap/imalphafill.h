// The one rule for an alpha channel that a reader has filled from a file,
// kept by every reader once its alpha values are in place, so that a
// picture with transparency is never taken for an opaque one.
#pragma once

class TIMBitmap;

// The alpha channel's AllSet becomes true only when every alpha value is
// 255 (callers take a set AllSet for an opaque picture and leave the
// channel out when they save); when it is not, the image's own AllSet is
// cleared too, as SetAlphaAt does. An image without an alpha channel is left
// alone.
void AlphaChannelFilled(TIMBitmap& Image);
