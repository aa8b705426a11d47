#include "platform/codecs/jpegglue.h"

#include <cstdlib>
#include <cstring>

#include <jerror.h>

namespace jpeg_detail {
namespace {

// Codes of the classic message table; the library's later additions read as
// "Corrupted".
constexpr int kLastClassicMessage = 123;
// The classic messages by code, each printf conversion shown as "?" (the
// parameters are never filled in); the notice and version texts are empty.
const char* const kMessages[kLastClassicMessage + 1] = {
    "Bogus message code ?",  // 0
    "Sorry, there are legal restrictions on arithmetic coding",  // 1
    "ALIGN_TYPE is wrong, please fix",  // 2
    "MAX_ALLOC_CHUNK is wrong, please fix",  // 3
    "Bogus buffer control mode",  // 4
    "Invalid component ID ? in SOS",  // 5
    "DCT coefficient out of range",  // 6
    "IDCT output block size ? not supported",  // 7
    "Bogus Huffman table definition",  // 8
    "Bogus input colorspace",  // 9
    "Bogus JPEG colorspace",  // 10
    "Bogus marker length",  // 11
    "Wrong JPEG library version: library is ?, caller expects ?",  // 12
    "Sampling factors too large for interleaved scan",  // 13
    "Invalid memory pool code ?",  // 14
    "Unsupported JPEG data precision ?",  // 15
    "Invalid progressive parameters Ss=? Se=? Ah=? Al=?",  // 16
    "Invalid progressive parameters at scan script entry ?",  // 17
    "Bogus sampling factors",  // 18
    "Invalid scan script at entry ?",  // 19
    "Improper call to JPEG library in state ?",  // 20
    "JPEG parameter struct mismatch: library thinks size is ?, caller expects ?",  // 21
    "Bogus virtual array access",  // 22
    "Buffer passed to JPEG library is too small",  // 23
    "Suspension not allowed here",  // 24
    "CCIR601 sampling not implemented yet",  // 25
    "Too many color components: ?, max ?",  // 26
    "Unsupported color conversion request",  // 27
    "Bogus DAC index ?",  // 28
    "Bogus DAC value 0x?",  // 29
    "Bogus DHT index ?",  // 30
    "Bogus DQT index ?",  // 31
    "Empty JPEG image (DNL not supported)",  // 32
    "Read from EMS failed",  // 33
    "Write to EMS failed",  // 34
    "Didn't expect more than one scan",  // 35
    "Input file read error",  // 36
    "Output file write error --- out of disk space?",  // 37
    "Fractional sampling not implemented yet",  // 38
    "Huffman code size table overflow",  // 39
    "Missing Huffman code table entry",  // 40
    "Maximum supported image dimension is ? pixels",  // 41
    "Empty input file",  // 42
    "Premature end of input file",  // 43
    "Cannot transcode due to multiple use of quantization table ?",  // 44
    "Scan script does not transmit all data",  // 45
    "Invalid color quantization mode change",  // 46
    "Not implemented yet",  // 47
    "Requested feature was omitted at compile time",  // 48
    "Backing store not supported",  // 49
    "Huffman table was not defined",  // 50
    "JPEG datastream contains no image",  // 51
    "Quantization table was not defined",  // 52
    "Not a JPEG file: starts with ?",  // 53
    "Insufficient memory (case ?)",  // 54
    "Cannot quantize more than ? color components",  // 55
    "Cannot quantize to fewer than ? colors",  // 56
    "Cannot quantize to more than ? colors",  // 57
    "Invalid JPEG file structure: two SOF markers",  // 58
    "Invalid JPEG file structure: missing SOS marker",  // 59
    "Unsupported JPEG process: SOF type ?",  // 60
    "Invalid JPEG file structure: two SOI markers",  // 61
    "Invalid JPEG file structure: SOS before SOF",  // 62
    "Failed to create temporary file ?",  // 63
    "Read failed on temporary file",  // 64
    "Seek failed on temporary file",  // 65
    "Write failed on temporary file --- out of disk space?",  // 66
    "Application transferred too few scanlines",  // 67
    "Unsupported marker type ?",  // 68
    "Virtual array controller messed up",  // 69
    "Image too wide for this implementation",  // 70
    "Read from XMS failed",  // 71
    "Write to XMS failed",  // 72
    "",  // 73
    "",  // 74
    "Caution: quantization tables are too coarse for baseline JPEG",  // 75
    "Adobe APP14 marker: version ?, flags ?, transform ?",  // 76
    "Unknown APP0 marker (not JFIF), length ?",  // 77
    "Unknown APP14 marker (not Adobe), length ?",  // 78
    "Define Arithmetic Table ?",  // 79
    "Define Huffman Table ?",  // 80
    "Define Quantization Table ?  precision ?",  // 81
    "Define Restart Interval ?",  // 82
    "Freed EMS handle ?",  // 83
    "Obtained EMS handle ?",  // 84
    "End Of Image",  // 85
    "?",  // 86
    "JFIF APP0 marker: version ?, density ?",  // 87
    "Warning: thumbnail image size does not match data length ?",  // 88
    "JFIF extension marker: type ?, length ?",  // 89
    "with ? x ? thumbnail image",  // 90
    "Miscellaneous marker ?, length ?",  // 91
    "Unexpected marker ?",  // 92
    "?",  // 93
    "Quantizing to ? = ?*?*? colors",  // 94
    "Quantizing to ? colors",  // 95
    "Selected ? colors for quantization",  // 96
    "At marker ?, recovery action ?",  // 97
    "RST?",  // 98
    "Smoothing not supported with nonstandard sampling ratios",  // 99
    "Start Of Frame ?: width=?, height=?, components=?",  // 100
    "Component ?: ?hx?v q=?",  // 101
    "Start of Image",  // 102
    "Start Of Scan: ? components",  // 103
    "Component ?: dc=? ac=?",  // 104
    "Ss=?, Se=?, Ah=?, Al=?",  // 105
    "Closed temporary file ?",  // 106
    "Opened temporary file ?",  // 107
    "JFIF extension marker: JPEG-compressed thumbnail image, length ?",  // 108
    "JFIF extension marker: palette thumbnail image, length ?",  // 109
    "JFIF extension marker: RGB thumbnail image, length ?",  // 110
    "Unrecognized component IDs ? ? ?, assuming YCbCr",  // 111
    "Freed XMS handle ?",  // 112
    "Obtained XMS handle ?",  // 113
    "Unknown Adobe color transform code ?",  // 114
    "Inconsistent progression sequence for component ? coefficient ?",  // 115
    "Corrupt JPEG data: ? extraneous bytes before marker ?",  // 116
    "Corrupt JPEG data: premature end of data segment",  // 117
    "Corrupt JPEG data: bad Huffman code",  // 118
    "Warning: unknown JFIF revision number ?",  // 119
    "Premature end of JPEG file",  // 120
    "Corrupt JPEG data: found marker ? instead of RST?",  // 121
    "Invalid SOS parameters for sequential JPEG",  // 122
    "Application transferred too many scanlines",  // 123
};
constexpr char kTooManyScansText[] = "JPEG file has too many scans";

void ErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<TJpegErrorManager*>(cinfo->err);
  if (err->Aborting != nullptr) *err->Aborting = 1;
  err->ErrorCode = err->pub.msg_code;
  if (err->ErrorCode == kTooManyScansCode)
    std::memcpy(err->Message, kTooManyScansText, sizeof kTooManyScansText);
  else
    err->LibraryFormat(cinfo, err->Message);
  std::longjmp(err->jump, 1);
}

// Warnings that mean the image data is damaged: the decoder goes on with
// what it can recover (missing parts gray). Header oddities (an unknown JFIF
// revision, a bad ICC marker) do not count.
bool TellsOfDamage(int code) {
  switch (code) {
    case JWRN_ARITH_BAD_CODE:
    case JWRN_BOGUS_PROGRESSION:
    case JWRN_EXTRANEOUS_DATA:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_JPEG_EOF:
    case JWRN_MUST_RESYNC:
    case JWRN_NOT_SEQUENTIAL:
      return true;
    default:
      return false;
  }
}

// Level -1 is a warning; higher levels are trace messages. Nothing is printed.
void EmitMessage(j_common_ptr cinfo, int level) {
  auto* err = reinterpret_cast<TJpegErrorManager*>(cinfo->err);
  if (level < 0) {
    ++err->pub.num_warnings;
    err->WarningCode = err->pub.msg_code;
    if (err->DamageWarning[0] == 0 && TellsOfDamage(err->pub.msg_code)) {
      err->LibraryFormat(cinfo, err->DamageWarning);
      err->DamageCode = err->pub.msg_code;
      for (int i = 0; i < 4; ++i) err->DamageParameters[i] = err->pub.msg_parm.i[i];
    }
    // Entropy-coded data cut short by the end of the source: where the
    // decode stood.
    if (err->pub.msg_code == JWRN_HIT_MARKER && err->SourceDry && err->EndOfDataRow < 0 && cinfo->is_decompressor) {
      const auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
      err->EndOfDataRow = d->output_scanline;
      err->EndOfDataScan = d->input_scan_number;
    }
  }
}

void OutputMessage(j_common_ptr) {}
void FormatMessage(j_common_ptr, char* buffer) { buffer[0] = '\0'; }
void ResetErrorMgr(j_common_ptr cinfo) {
  cinfo->err->num_warnings = 0;
  cinfo->err->msg_code = 0;
}

// Called by the library between passes and, while the input is consumed,
// after each scan: the scan cap.
void ProgressMonitor(j_common_ptr cinfo) {
  if (!cinfo->is_decompressor) return;
  auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (d->input_scan_number > reinterpret_cast<const TJpegScanLimit*>(cinfo->progress)->MaxScans) {
    cinfo->err->msg_code = kTooManyScansCode;
    ErrorExit(cinfo);
  }
}

// ---- source ----
// The data ran out (the source then hands the library an end marker). The
// library reads ahead, so this alone does not mean that any data were
// missing.
// The Huffman decoder warns when it needs bits past that marker (above);
// the arithmetic decoder never does: a marker inside its data is legal and
// it goes on as if zeros followed, so a cut file decodes wrong colours in
// silence. It asks the source for a byte only when it needs one, so running
// dry inside a scan before the scan's last row of blocks means the data
// end there. In the last row of blocks a complete scan may still ask for
// the zero bytes its coder left out, so there a missing end marker cannot
// be told from missing data, and nothing is noted.
void NoteEndOfData(j_decompress_ptr cinfo) {
  auto* err = reinterpret_cast<TJpegErrorManager*>(cinfo->err);
  err->SourceDry = true;
  if (cinfo->arith_code && err->EndOfDataRow < 0 && cinfo->input_scan_number > 0 &&
      cinfo->input_iMCU_row + 1 < cinfo->total_iMCU_rows) {
    err->EndOfDataRow = cinfo->output_scanline;
    err->EndOfDataScan = cinfo->input_scan_number;
  }
}

void SrcInit(j_decompress_ptr cinfo) { reinterpret_cast<TJpegSource*>(cinfo->src)->StartOfFile = true; }

boolean SrcFill(j_decompress_ptr cinfo) {
  auto* src = reinterpret_cast<TJpegSource*>(cinfo->src);
  int64_t got = 0;
  try {
    got = src->Stream->Read(src->Buffer.get(), static_cast<int64_t>(kStreamBufferSize));
  } catch (...) {
    got = 0;  // a failing stream ends the data like its end does
  }
  if (got <= 0) {
    if (src->StartOfFile && src->Aborting != nullptr) *src->Aborting = 1;
    NoteEndOfData(cinfo);
    src->Buffer[0] = 0xFF;
    src->Buffer[1] = JPEG_EOI;
    got = 2;
  }
  src->pub.next_input_byte = src->Buffer.get();
  src->pub.bytes_in_buffer = static_cast<size_t>(got);
  src->StartOfFile = false;
  return TRUE;
}

void SrcSkip(j_decompress_ptr cinfo, long count) {
  if (count < 1) return;
  auto* src = reinterpret_cast<TJpegSource*>(cinfo->src);
  size_t n = static_cast<size_t>(count);
  while (n > src->pub.bytes_in_buffer) {
    n -= src->pub.bytes_in_buffer;
    src->pub.fill_input_buffer(cinfo);
  }
  src->pub.next_input_byte += n;
  src->pub.bytes_in_buffer -= n;
}

void SrcTerm(j_decompress_ptr) {}

// The caller's fill routine; a failure or "no more data" ends the image.
boolean SrcFillByRoutine(j_decompress_ptr cinfo) {
  auto* src = reinterpret_cast<TJpegSource*>(cinfo->src);
  bool more = false;
  try {
    more = src->Fill();
  } catch (...) {
    src->FillFailure = std::current_exception();
  }
  if (!more || src->pub.bytes_in_buffer == 0) {
    NoteEndOfData(cinfo);
    src->Buffer[0] = 0xFF;
    src->Buffer[1] = JPEG_EOI;
    src->pub.next_input_byte = src->Buffer.get();
    src->pub.bytes_in_buffer = 2;
  }
  return TRUE;
}

// Makes `src` the decompressor's source, with its buffer and the given fill
// method.
void InstallSource(j_decompress_ptr cinfo, TJpegSource& src, boolean (*fill)(j_decompress_ptr)) {
  if (!src.Buffer) src.Buffer = std::make_unique<JOCTET[]>(kStreamBufferSize);
  src.pub.init_source = SrcInit;
  src.pub.fill_input_buffer = fill;
  src.pub.skip_input_data = SrcSkip;
  src.pub.resync_to_restart = jpeg_resync_to_restart;
  src.pub.term_source = SrcTerm;
  cinfo->src = &src.pub;
}

// ---- destination ----
void WriteOut(TJpegDest* dest, size_t count) {
  int64_t put = 0;
  try {
    put = dest->Stream->Write(dest->Buffer.get(), static_cast<int64_t>(count));
  } catch (...) {
    put = -1;
  }
  if (put != static_cast<int64_t>(count) && dest->Aborting != nullptr) *dest->Aborting = 1;
}

void DestInit(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<TJpegDest*>(cinfo->dest);
  if (!dest->Buffer) dest->Buffer = std::make_unique<JOCTET[]>(kStreamBufferSize);
  dest->pub.next_output_byte = dest->Buffer.get();
  dest->pub.free_in_buffer = kStreamBufferSize;
}

boolean DestEmpty(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<TJpegDest*>(cinfo->dest);
  WriteOut(dest, kStreamBufferSize);
  dest->pub.next_output_byte = dest->Buffer.get();
  dest->pub.free_in_buffer = kStreamBufferSize;
  return TRUE;
}

void DestTerm(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<TJpegDest*>(cinfo->dest);
  size_t filled = kStreamBufferSize - dest->pub.free_in_buffer;
  if (filled > 0) WriteOut(dest, filled);
  dest->pub.next_output_byte = dest->Buffer.get();
  dest->pub.free_in_buffer = kStreamBufferSize;
}

}  // namespace

void InitErrorManager(TJpegErrorManager& err, std::atomic<uint8_t>* aborting) {
  jpeg_std_error(&err.pub);
  err.LibraryFormat = err.pub.format_message;
  err.pub.error_exit = ErrorExit;
  err.pub.emit_message = EmitMessage;
  err.pub.output_message = OutputMessage;
  err.pub.format_message = FormatMessage;
  err.pub.reset_error_mgr = ResetErrorMgr;
  err.Aborting = aborting;
  err.ErrorCode = -1;
  err.WarningCode = 0;
  err.Message[0] = 0;
  err.DamageWarning[0] = 0;
  err.SourceDry = false;
  err.EndOfDataRow = -1;
  err.EndOfDataScan = 0;
  err.DamageCode = 0;
}

TJpegMessageKind JpegMessageKind(int code, int& parameters) {
  struct TKind {
    int Code;
    TJpegMessageKind Kind;
    int Parameters;
  };
  static constexpr TKind kKinds[] = {
      {JERR_NO_SOI, TJpegMessageKind::jmNotJpeg, 2},
      {kTooManyScansCode, TJpegMessageKind::jmTooManyScans, 0},
      {JWRN_JPEG_EOF, TJpegMessageKind::jmFileEnd, 0},
      {JWRN_EXTRANEOUS_DATA, TJpegMessageKind::jmExtraneousData, 2},
      {JWRN_HIT_MARKER, TJpegMessageKind::jmSegmentEnd, 0},
      {JWRN_HUFF_BAD_CODE, TJpegMessageKind::jmBadHuffmanCode, 0},
      {JWRN_ARITH_BAD_CODE, TJpegMessageKind::jmBadArithmeticCode, 0},
      {JWRN_MUST_RESYNC, TJpegMessageKind::jmMustResync, 2},
      {JWRN_BOGUS_PROGRESSION, TJpegMessageKind::jmBogusProgression, 2},
      {JWRN_NOT_SEQUENTIAL, TJpegMessageKind::jmNotSequential, 0},
  };
  for (const TKind& k : kKinds) {
    if (k.Code != code) continue;
    parameters = k.Parameters;
    return k.Kind;
  }
  parameters = 0;
  return TJpegMessageKind::jmOther;
}

std::string JpegMessageText(int code) {
  if (code == kTooManyScansCode) return "Too many scans";
  if (code < 0 || code > kLastClassicMessage) return "Corrupted";
  return kMessages[code];
}

void JpegStreamSrc(j_decompress_ptr cinfo, TJpegSource& src, TStream& stream, std::atomic<uint8_t>* aborting) {
  InstallSource(cinfo, src, SrcFill);
  src.pub.next_input_byte = nullptr;
  src.pub.bytes_in_buffer = 0;
  src.Stream = &stream;
  src.Aborting = aborting;
  src.StartOfFile = true;
}

void JpegStreamDest(j_compress_ptr cinfo, TJpegDest& dest, TStream& stream, std::atomic<uint8_t>* aborting) {
  dest.pub.init_destination = DestInit;
  dest.pub.empty_output_buffer = DestEmpty;
  dest.pub.term_destination = DestTerm;
  dest.Stream = &stream;
  dest.Aborting = aborting;
  cinfo->dest = &dest.pub;
}

// ---- decompressor ----
TJpegDecompressor::TJpegDecompressor() {
  std::memset(&cinfo_, 0, sizeof(cinfo_));
  std::memset(&src_.pub, 0, sizeof(src_.pub));
  std::memset(&progress_.pub, 0, sizeof(progress_.pub));
}

TJpegDecompressor::~TJpegDecompressor() {
  if (created_) jpeg_destroy_decompress(&cinfo_);
}

bool TJpegDecompressor::Create(std::atomic<uint8_t>* aborting) {
  InitErrorManager(err_, aborting);
  cinfo_.err = &err_.pub;
  if (setjmp(err_.jump)) return false;
  jpeg_CreateDecompress(&cinfo_, JPEG_LIB_VERSION, sizeof(cinfo_));
  created_ = true;
  cinfo_.mem->max_memory_to_use = kMaxLibraryMemory;
  progress_.pub.progress_monitor = ProgressMonitor;
  cinfo_.progress = &progress_.pub;
  return true;
}

bool TJpegDecompressor::SaveMarkers(int code, unsigned int limit) {
  if (setjmp(err_.jump)) return false;
  jpeg_save_markers(&cinfo_, code, limit);
  return true;
}

bool TJpegDecompressor::SetMemorySource(const uint8_t* data, size_t size) {
  if (setjmp(err_.jump)) return false;
  jpeg_mem_src(&cinfo_, data, static_cast<unsigned long>(size));
  return true;
}

bool TJpegDecompressor::ReadIccProfile(JOCTET** profile, unsigned int* length) {
  *profile = nullptr;
  *length = 0;
  if (setjmp(err_.jump)) return false;
  if (!jpeg_read_icc_profile(&cinfo_, profile, length)) {
    *profile = nullptr;
    *length = 0;
  }
  return true;
}

bool TJpegDecompressor::ReadHeader(bool requireImage, int* result) {
  if (setjmp(err_.jump)) return false;
  *result = jpeg_read_header(&cinfo_, requireImage ? TRUE : FALSE);
  return true;
}

bool TJpegDecompressor::StartDecompress() {
  if (setjmp(err_.jump)) return false;
  jpeg_start_decompress(&cinfo_);
  return true;
}

int TJpegDecompressor::ReadScanlines(JSAMPARRAY rows, int maxRows) {
  if (setjmp(err_.jump)) return -1;
  return static_cast<int>(jpeg_read_scanlines(&cinfo_, rows, static_cast<JDIMENSION>(maxRows)));
}

bool TJpegDecompressor::FinishDecompress() {
  if (setjmp(err_.jump)) return false;
  jpeg_finish_decompress(&cinfo_);
  return true;
}

void TJpegDecompressor::SetFillRoutine(std::function<bool()> fill) {
  src_.Fill = std::move(fill);
  InstallSource(&cinfo_, src_, SrcFillByRoutine);
}

void TJpegDecompressor::RethrowFillFailure() {
  if (!src_.FillFailure) return;
  std::exception_ptr failure = src_.FillFailure;
  src_.FillFailure = nullptr;
  std::rethrow_exception(failure);
}

JSAMPARRAY TJpegDecompressor::AllocSampleArray(int pool, JDIMENSION samplesPerRow, JDIMENSION rows) {
  if (setjmp(err_.jump)) return nullptr;
  return (*cinfo_.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo_), pool, samplesPerRow, rows);
}

void TJpegDecompressor::AbortDecompress() {
  if (created_) jpeg_abort_decompress(&cinfo_);
}

// ---- compressor ----
TJpegCompressor::TJpegCompressor() {
  std::memset(&cinfo_, 0, sizeof(cinfo_));
  std::memset(&dest_.pub, 0, sizeof(dest_.pub));
}

TJpegCompressor::~TJpegCompressor() {
  if (created_) jpeg_destroy_compress(&cinfo_);
  std::free(memOut_);
}

bool TJpegCompressor::SetMemoryDest() {
  if (setjmp(err_.jump)) return false;
  jpeg_mem_dest(&cinfo_, &memOut_, &memSize_);
  return true;
}

bool TJpegCompressor::Create(std::atomic<uint8_t>* aborting) {
  InitErrorManager(err_, aborting);
  cinfo_.err = &err_.pub;
  if (setjmp(err_.jump)) return false;
  jpeg_CreateCompress(&cinfo_, JPEG_LIB_VERSION, sizeof(cinfo_));
  created_ = true;
  cinfo_.mem->max_memory_to_use = kMaxLibraryMemory;
  return true;
}

bool TJpegCompressor::Setup(int width, int height, const Settings& s) {
  if (setjmp(err_.jump)) return false;
  cinfo_.image_width = static_cast<JDIMENSION>(width);
  cinfo_.image_height = static_cast<JDIMENSION>(height);
  cinfo_.input_components = s.InputComponents;
  cinfo_.in_color_space = s.InputSpace;
  jpeg_set_defaults(&cinfo_);
  jpeg_set_colorspace(&cinfo_, s.JpegSpace);
  cinfo_.density_unit = static_cast<UINT8>(s.DensityUnit);
  cinfo_.X_density = static_cast<UINT16>(s.DensityX);
  cinfo_.Y_density = static_cast<UINT16>(s.DensityY);
  if (s.DctMethod >= 0) cinfo_.dct_method = static_cast<J_DCT_METHOD>(s.DctMethod);
  cinfo_.optimize_coding = s.Optimize ? TRUE : FALSE;
  cinfo_.smoothing_factor = s.Smoothing;
  jpeg_set_quality(&cinfo_, s.Quality, TRUE);
  if (s.ForceJfif) cinfo_.write_JFIF_header = TRUE;
  if (s.Progressive) jpeg_simple_progression(&cinfo_);
  return true;
}

bool TJpegCompressor::StartCompress() {
  if (setjmp(err_.jump)) return false;
  jpeg_start_compress(&cinfo_, TRUE);
  return true;
}

bool TJpegCompressor::WriteMarker(int code, const JOCTET* data, unsigned int length) {
  if (setjmp(err_.jump)) return false;
  jpeg_write_marker(&cinfo_, code, data, length);
  return true;
}

int TJpegCompressor::WriteScanlines(JSAMPARRAY rows, int count) {
  if (setjmp(err_.jump)) return -1;
  return static_cast<int>(jpeg_write_scanlines(&cinfo_, rows, static_cast<JDIMENSION>(count)));
}

bool TJpegCompressor::FinishCompress() {
  if (setjmp(err_.jump)) return false;
  jpeg_finish_compress(&cinfo_);
  return true;
}

}  // namespace jpeg_detail
