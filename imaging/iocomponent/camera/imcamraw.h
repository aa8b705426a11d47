#pragma once
// Camera raw files (CRW, CR2, NEF, DNG, RAF, ORF, PEF, ...) decoded with
// LibRaw, with this system's own output stage (white level from the
// histogram of pixel magnitudes, gamma and brightness table).

#include <cstdint>

class TStream;
class TIMBitmap;
class TIOParamsVals;
struct ProgressRecord;

// Memory budget of one decode (MB): LibRaw refuses to hold more raw data,
// and images whose working buffer (8 bytes a pixel) would pass it are refused.
inline uint32_t RawMaxMemoryMB = 2048;

// Reads the camera raw image at the stream's start into Bitmap (imRGB48
// with IsNativePixelFormat, else im24RGB) and fills Params; ParamsOnly fills
// only the parameters. Failure sets the aborting flag; nothing raises.
void ReadRawStream(TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params, bool ParamsOnly,
                   ProgressRecord& Progress);

// True when LibRaw identifies a camera raw file; the position is restored.
bool IsRawStream(TStream& Stream);

// The output stage on a finished 4 x 16-bit working image (red, green,
// blue, unused): fills the fourth channel with each pixel's magnitude and
// writes the image scaled by gamma, brightness and the white level of the
// magnitudes' histogram (99th percentile, 99.5th for Fuji) into Bitmap.
// Trim pixels are dropped on each side; each row is repeated VMag times.
// False when Bitmap cannot be allocated.
bool RawOutputStage(uint16_t (*Image)[4], int32_t W, int32_t H, int32_t Trim, int32_t VMag, bool Fuji,
                    double Gamma, double Bright, bool Native, TIMBitmap& Bitmap);
