// Process-wide values of the I/O unit that codecs and parameter objects
// read: the default LZW coders, the library default resolution, the CMYK
// conversion switches, the quantizer choice, the metafile raster limit and
// the temporary folder. Set by StartupIODefaults before any component or
// codec runs, and only read afterwards (worker threads read them without a
// lock).
#pragma once

#include <cstdint>
#include <string>

#include "imaging/io/iocoders.h"
#include "imaging/model/imcolorrows.h"
#include "imaging/model/imicc.h"
#include "imaging/model/imtempfile.h"
#include "imaging/model/neurquant.h"

// The coders every new parameter object copies into its slots. nullptr
// until a coder is installed with InstallDefaultLzwCoders.
extern TTiffLzwDecompressor DefaultTiffLzwDecompressor;
extern TTiffLzwCompressor DefaultTiffLzwCompressor;
extern TGifLzwDecodeProc DefaultGifDecodeProc;
extern TGifLzwEncodeProc DefaultGifEncodeProc;

// Resolution given to images whose file stores none, and the resolution a
// parameter object with an owner starts with: 300 x 300 dpi.
extern int32_t DefaultDpiX;
extern int32_t DefaultDpiY;

// Declared with the image model, which reads them, and set by the start-up
// below: QuantizerMethod, NeuQuantQuality (-1, -1: chosen by the number of
// colours and the pixel count), CmykIccConversion (true), IccProfileConversion
// (false), ConvertRowsProc (ConvertCmykRows) and ImageTempDirectory (empty:
// the system's temporary folder).

// Largest width or height to which a metafile is rasterised.
extern int32_t MetafileMaxSize;

// Passed as the Relative argument when TIFF reading wraps a stream in a
// read-ahead buffer.
extern bool BufferedReadRelative;

// Sets every value above to its start-up value (the coders stay as
// installed) and fills the format registry. Runs once per process until
// shut down; further calls do nothing.
void StartupIODefaults();
// Frees the plug-in list and the registry, and puts everything back to the
// zero state before start-up (coders nullptr, texts empty).
void ShutdownIODefaults();
// Installs the default coders (called by the I/O unit's start-up with the
// library's own coders; a program may install replacements).
void InstallDefaultLzwCoders(TTiffLzwDecompressor tiffDecompressor, TTiffLzwCompressor tiffCompressor,
                             TGifLzwDecodeProc gifDecode, TGifLzwEncodeProc gifEncode);
