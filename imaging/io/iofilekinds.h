// File kinds: the small integers that name an image file format in the
// format registry, the content detector, the parameter object and the
// codecs. 0 means none or not recognised; formats registered at run time
// take kinds counted upward from kFirstPluginFileKind.
#pragma once

#include <cstdint>

inline constexpr int32_t ioUnknown = 0;
inline constexpr int32_t ioTIFF = 1;
inline constexpr int32_t ioGIF = 2;
inline constexpr int32_t ioJPEG = 3;
inline constexpr int32_t ioPCX = 4;
inline constexpr int32_t ioBMP = 5;
inline constexpr int32_t ioICO = 6;
inline constexpr int32_t ioCUR = 7;
inline constexpr int32_t ioPNG = 8;
inline constexpr int32_t ioWMF = 9;
inline constexpr int32_t ioEMF = 10;
inline constexpr int32_t ioTGA = 11;
inline constexpr int32_t ioPXM = 12;   // PBM, PGM, PPM
inline constexpr int32_t ioJP2 = 13;   // JPEG 2000 file
inline constexpr int32_t ioJ2K = 14;   // JPEG 2000 code stream
inline constexpr int32_t ioAVI = 15;   // AVI frames; no registry record
inline constexpr int32_t ioWBMP = 16;
inline constexpr int32_t ioPS = 17;    // PostScript
inline constexpr int32_t ioPDF = 18;
inline constexpr int32_t ioDCX = 19;   // multi-page PCX
inline constexpr int32_t ioRAW = 20;   // camera raw
inline constexpr int32_t ioRawPixels = 21;  // headerless raw pixels; no record
inline constexpr int32_t ioPCD = 22;   // Kodak Photo-CD (base image)
inline constexpr int32_t ioPSP = 23;   // Paint Shop Pro (composite image)
inline constexpr int32_t ioPSD = 24;
inline constexpr int32_t ioIMV = 25;   // vector-object file
inline constexpr int32_t ioLYR = 26;   // layers file
inline constexpr int32_t ioALL = 27;   // layers-and-objects file
inline constexpr int32_t ioDICOM = 28;

inline constexpr int32_t kFirstPluginFileKind = 40101;
