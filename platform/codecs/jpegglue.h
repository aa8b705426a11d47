// The one border to libjpeg-turbo, used by the class library's JPEG graphic
// and by the imaging library's JPEG codec: the error manager, the stream and
// memory source and destination managers, the scan and memory limits, and
// one small function per library call that can fail. Library errors longjmp
// back into that small function only; it holds no object with a destructor
// and returns false, which the caller turns into its own error (the abort
// flag, an EIMJpegException, an EJPEG).
#pragma once

#include <atomic>
#include <csetjmp>
#include <exception>
#include <functional>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include <jpeglib.h>

#include "platform/classes.h"

namespace jpeg_detail {

// Size of the stream buffers: the library never asks the stream for less,
// except at its end.
constexpr size_t kStreamBufferSize = 65536;
// A progressive file needs a dozen scans or so; thousands of tiny scans are
// a known way to make a small file take minutes, so more than this ends the
// decode (the default of SetScanLimit).
constexpr int kMaxScans = 300;
// Message code of our own error "too many scans" (outside the library's).
constexpr int kTooManyScansCode = 1000;
// Ceiling of the library's own work memory (coefficient buffers of
// progressive and multi-scan files, sample buffers). The pixel budget checked
// after the header keeps honest files far below it (the default of
// SetMemoryLimit).
constexpr long kMaxLibraryMemory = 1L << 30;

// The library's error manager with the caller's abort flag and the jump
// target of the guarded call in progress. Errors set the flag and jump;
// warnings are counted; nothing is printed.
struct TJpegErrorManager {
  jpeg_error_mgr pub;
  std::atomic<uint8_t>* Aborting = nullptr;
  std::jmp_buf jump;
  // Message code of the error that ended the last guarded call, -1 for none.
  int ErrorCode = -1;
  // Code of the last warning.
  int WarningCode = 0;
  // The library's full text of that error (with its parameters filled in),
  // "JPEG file has too many scans" for our own; "" while there is none.
  char Message[JMSG_LENGTH_MAX] = {};
  // The text of the first warning that tells of damaged image data
  // ("Premature end of JPEG file", "Corrupt JPEG data: ..."); header
  // oddities do not count. "" while there is none.
  char DamageWarning[JMSG_LENGTH_MAX] = {};
  // The decompressor's source has run out of data.
  bool SourceDry = false;
  // Where the decode first needed entropy-coded data that the source no
  // longer had: the rows already handed out and the scan being read; -1
  // while it has not.
  int64_t EndOfDataRow = -1;
  int EndOfDataScan = 0;
  // Its message code and first parameters (the library keeps only those of
  // the latest message), 0 while there is none.
  int DamageCode = 0;
  int DamageParameters[4] = {};
  // The library's own message formatter (ours leaves texts empty).
  void (*LibraryFormat)(j_common_ptr, char*) = nullptr;
};

// Fills `err` from the library's defaults with our methods and attaches the
// abort flag (may be null).
void InitErrorManager(TJpegErrorManager& err, std::atomic<uint8_t>* aborting);

// Text of a library message code: the library's message with every printf
// conversion replaced by "?"; "Corrupted" for codes past the classic table.
std::string JpegMessageText(int code);

// The library's messages that callers word themselves (in their own
// language); every other one keeps the library's text.
enum class TJpegMessageKind : uint8_t {
  jmOther,
  jmNotJpeg,           // "Not a JPEG file: starts with 0x.. 0x.."
  jmTooManyScans,      // our own scan limit
  jmFileEnd,           // the data end early
  jmExtraneousData,    // bytes before a marker
  jmSegmentEnd,        // a data segment ends early
  jmBadHuffmanCode,
  jmBadArithmeticCode,
  jmMustResync,        // another marker where a restart marker belongs
  jmBogusProgression,
  jmNotSequential,
};
// The kind of message `code`, and in `parameters` how many of its integer
// parameters (msg_parm.i) its text names.
TJpegMessageKind JpegMessageKind(int code, int& parameters);

// Source manager over a TStream with a 64 KiB buffer. At the end of the data
// it feeds a fake end-of-image marker, so the library finishes what it has;
// no data at all sets the abort flag. Stream failures count as the end.
struct TJpegSource {
  jpeg_source_mgr pub;
  TStream* Stream = nullptr;
  bool StartOfFile = true;
  std::atomic<uint8_t>* Aborting = nullptr;
  std::unique_ptr<JOCTET[]> Buffer;
  // A caller's fill routine in place of the stream (see SetFillRoutine);
  // what it throws is kept here and raised again after the library call.
  std::function<bool()> Fill;
  std::exception_ptr FillFailure;
};
// Installs (or switches) the source on `stream`; the record lives in the caller.
void JpegStreamSrc(j_decompress_ptr cinfo, TJpegSource& src, TStream& stream, std::atomic<uint8_t>* aborting);

// Destination manager over a TStream with a 64 KiB buffer; a short or failed
// write sets the abort flag and writing goes on.
struct TJpegDest {
  jpeg_destination_mgr pub;
  TStream* Stream = nullptr;
  std::atomic<uint8_t>* Aborting = nullptr;
  std::unique_ptr<JOCTET[]> Buffer;
};
void JpegStreamDest(j_compress_ptr cinfo, TJpegDest& dest, TStream& stream, std::atomic<uint8_t>* aborting);

// The progress monitor of a decompressor: it ends the decode after
// MaxScans scans.
struct TJpegScanLimit {
  jpeg_progress_mgr pub;
  int MaxScans = kMaxScans;
};

// A decompressor with its error manager, source and scan limit; destroyed
// with the object. Create() must succeed before any other call.
class TJpegDecompressor {
 public:
  TJpegDecompressor();
  ~TJpegDecompressor();
  TJpegDecompressor(const TJpegDecompressor&) = delete;
  TJpegDecompressor& operator=(const TJpegDecompressor&) = delete;

  bool Create(std::atomic<uint8_t>* aborting);
  jpeg_decompress_struct& Info() { return cinfo_; }
  TJpegErrorManager& Error() { return err_; }
  void SetSource(TStream& stream) { JpegStreamSrc(&cinfo_, src_, stream, err_.Aborting); }
  // The library's own source over `size` bytes at `data`, which stay the
  // caller's and must outlive the decode. At their end the library feeds an
  // end-of-image marker and warns "Premature end of JPEG file".
  bool SetMemorySource(const uint8_t* data, size_t size);
  // Limits of this decode, set after Create: scans of the datastream, and
  // bytes of the library's own work memory.
  void SetScanLimit(int scans) { progress_.MaxScans = scans; }
  void SetMemoryLimit(long bytes) { cinfo_.mem->max_memory_to_use = bytes; }
  // The library asks `fill` for more data instead of the stream; `fill`
  // gives it through SetSourceBytes and returns true (false: no more data,
  // the source ends the image). Exceptions of `fill` come back out of the
  // guarded call that needed the data.
  void SetFillRoutine(std::function<bool()> fill);
  void SetSourceBytes(const uint8_t* data, size_t count) {
    src_.pub.next_input_byte = data;
    src_.pub.bytes_in_buffer = count;
  }
  // Raises what the fill routine threw during the last guarded call.
  void RethrowFillFailure();
  // Detaches the caller's abort flag from the error manager and the source.
  void DetachAbortFlag() {
    err_.Aborting = nullptr;
    src_.Aborting = nullptr;
  }

  // The guarded calls: false when the library raised an error (its code in
  // Error().ErrorCode).
  bool SaveMarkers(int code, unsigned int limit);
  bool ReadHeader(bool requireImage, int* result);
  // The ICC profile of the saved APP2 markers (save them before the header
  // is read), malloc'ed by the library: `*profile` is null when there is
  // none or its markers are damaged. The caller frees it.
  bool ReadIccProfile(JOCTET** profile, unsigned int* length);
  bool StartDecompress();
  // Rows read (0..maxRows), or -1 on error.
  int ReadScanlines(JSAMPARRAY rows, int maxRows);
  bool FinishDecompress();
  // A sample array from the library's pool (JPOOL_IMAGE or JPOOL_PERMANENT),
  // or nullptr on error.
  JSAMPARRAY AllocSampleArray(int pool, JDIMENSION samplesPerRow, JDIMENSION rows);
  // Ends the decode without reading the rest (never fails).
  void AbortDecompress();

 private:
  jpeg_decompress_struct cinfo_;
  TJpegErrorManager err_;
  TJpegSource src_;
  TJpegScanLimit progress_;
  bool created_ = false;
};

class TJpegCompressor {
 public:
  TJpegCompressor();
  ~TJpegCompressor();
  TJpegCompressor(const TJpegCompressor&) = delete;
  TJpegCompressor& operator=(const TJpegCompressor&) = delete;

  bool Create(std::atomic<uint8_t>* aborting);
  jpeg_compress_struct& Info() { return cinfo_; }
  TJpegErrorManager& Error() { return err_; }
  void SetDest(TStream& stream) { JpegStreamDest(&cinfo_, dest_, stream, err_.Aborting); }
  // Writes into a buffer of the compressor's (see MemoryOutput).
  bool SetMemoryDest();
  // What was written into the memory destination.
  const unsigned char* MemoryOutput() const { return memOut_; }
  unsigned long MemoryOutputSize() const { return memSize_; }

  // Colour spaces, defaults, quality, density, coding switches: everything
  // set up before the first byte is written, in one guarded call.
  struct Settings {
    int InputComponents = 3;
    J_COLOR_SPACE InputSpace = JCS_EXT_BGR;
    J_COLOR_SPACE JpegSpace = JCS_YCbCr;
    bool ForceJfif = false;
    int DensityUnit = 1;  // JFIF: 0 aspect ratio only, 1 dots per inch, 2 per cm
    int DensityX = 300;
    int DensityY = 300;
    int DctMethod = -1;  // J_DCT_METHOD or -1 for the library default
    bool Optimize = false;
    int Smoothing = 0;
    int Quality = 80;
    bool Progressive = false;
  };
  bool Setup(int width, int height, const Settings& s);
  bool StartCompress();
  bool WriteMarker(int code, const JOCTET* data, unsigned int length);
  // Rows written, or -1 on error.
  int WriteScanlines(JSAMPARRAY rows, int count);
  bool FinishCompress();

 private:
  jpeg_compress_struct cinfo_;
  TJpegErrorManager err_;
  TJpegDest dest_;
  // The memory destination's buffer, grown by the library with malloc.
  unsigned char* memOut_ = nullptr;
  unsigned long memSize_ = 0;
  bool created_ = false;
};

}  // namespace jpeg_detail
