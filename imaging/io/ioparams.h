// The parameter object of the I/O component: every reader fills it with
// what it found in a file (size, depth, resolution, palette, per-format
// details, metadata), every writer takes its settings from it. One belongs
// to each I/O component; short-lived ones without an owner serve the EXIF
// routines and tests.
//
// Names. Some codecs were first described with other names for the same
// fields; this table maps those to the names kept here:
//
//   other name                    name here
//   ----------------------------  ------------------------------------------
//   NativePixelFormat             IsNativePixelFormat
//   ColorMap                      Palette (with ColorMapCount)
//   InputIccProfile               InputICCProfile (GetInputICCProfile)
//   AlternateInputIccProfile      FallbackInputICCProfile
//   IptcList                      IptcRecords
//   XmpText                       XmpPacket
//   JpegMarkerList                JpegMarkers
//   JpegDctMethod                 JpegDCTMethod
//   TiffPhotometric               TiffPhotometInterpret
//   TiffPageCount                 TiffPagesCount
//   TiffLzwDecompress/Compress    TiffLzwDecompressor/TiffLzwCompressor (the
//     (as fields)                   routines themselves are TiffLzwDecompress
//                                   and TiffLzwCompress)
//   the TIFF thumbnail switch     GetExifThumbnail
//   SetGetThumbnail               SetGetExifThumbnail
//   SetOrientation                SetTiffOrientation / SetExifOrientation
//   ExifPresent                   ExifHasExifData
//   ExifCopyright                 ExifRightsNotice
//   ExifVersion                   ExifExifVersion
//   ExifPixelXDimension/Y...      ExifExifImageWidth/ExifExifImageHeight
//   GifLeft, GifTop               GifXPos, GifYPos
//   GifDelay                      GifDelayTime
//   GifTransparentColor           GifTranspColor
//   GifScreenWidth/Height         GifWinWidth/GifWinHeight
//   GifBackgroundColor            GifBackground
//   GifAspectRatio                GifRatio
//   GifDisposal                   GifAction
//   GifDecodeProc, GifEncodeProc  GifLzwDecompress, GifLzwCompress
//   PcxCompressed                 PcxCompression
//   TgaXOrigin, TgaYOrigin        TgaXPos, TgaYPos
//   J2000ColorSpace               J2kColorSpace
//   J2000Rate                     J2kRate
//   J2000Progression              J2kProgressionOrder
//   TIMMarkerList.IndexOf/Sort    IndexOfMarker / SortMarkers
//   TIMIPTCInfoList.LoadFromBuffer/SaveToBuffer(Flag)
//                                 ParseBlock / BuildBlock(WithPhotoshopHeader)
//   TIMTagsHandler.ReadTags       ParseTags
//   TIMImagingAnnot.LoadFromBuffer/SaveToBuffer
//                                 ReadAnnotations / WriteAnnotations
//
// Text fields hold UTF-8 (the file name and the EXIF XP texts included).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "imaging/io/iocoders.h"
#include "imaging/io/metadata/imdicomtags.h"
#include "imaging/io/metadata/imiptc.h"
#include "imaging/io/metadata/immarkers.h"
#include "imaging/io/metadata/imtagshandler.h"
#include "imaging/model/imdefs.h"
#include "platform/classes.h"
#include "platform/tobject.h"

class TBitmap;
class TIMBitmap;
class TIMICC;
class TIMImagingAnnot;

// What a parameter object needs of the I/O component that owns it. The I/O
// component implements it; nothing else does.
class TIOParamsOwner {
 public:
  virtual ~TIOParamsOwner() = default;
  // The owner's class-library bitmap, nullptr when it has none.
  virtual TBitmap* GetVclBitmap() = 0;
  // Tells the attached view its new resolution (nothing without a view).
  virtual void AttachedViewSetDpiX(int32_t Value) = 0;
  virtual void AttachedViewSetDpiY(int32_t Value) = 0;
};

// TiffCompression values (tag 259 value in brackets).
inline constexpr uint8_t ioTiffUncompressed = 0;  // (1)
inline constexpr uint8_t ioTiffCCITT1D = 1;       // (2)
inline constexpr uint8_t ioTiffG3FAX1D = 2;       // (3)
inline constexpr uint8_t ioTiffG3FAX2D = 3;       // (3, T4 option bit 0)
inline constexpr uint8_t ioTiffG4FAX = 4;         // (4)
inline constexpr uint8_t ioTiffLZW = 5;           // (5)
inline constexpr uint8_t ioTiffOldJPEG = 6;       // (6)
inline constexpr uint8_t ioTiffJPEG = 7;          // (7)
inline constexpr uint8_t ioTiffPackBits = 8;      // (32773)
inline constexpr uint8_t ioTiffDeflate = 9;       // (32946; "Zip")
inline constexpr uint8_t ioTiffAdobeDeflate = 10; // (8, written as 32946)
inline constexpr uint8_t ioTiffUnknown = 11;      // any other value

struct TIOIcoSize {
  int32_t Width = 0;
  int32_t Height = 0;
  friend bool operator==(const TIOIcoSize&, const TIOIcoSize&) = default;
};

// The EXIF and GPS fields (tag numbers in brackets), with the values
// ResetExif gives them as initializers: 0 or empty unless stated.
struct TIOExifFields {
  uint8_t ExifHasExifData = 0;
  std::string ExifImageDescription;  // (270)
  std::string ExifMake;              // (271)
  std::string ExifModel;             // (272)
  int32_t ExifOrientation = 0;       // (274)
  double ExifXResolution = 0.0;      // (282)
  double ExifYResolution = 0.0;      // (283)
  int32_t ExifResolutionUnit = 0;    // (296) 2 inch, 3 centimetre
  std::string ExifSoftware;          // (305)
  std::string ExifArtist;            // (315)
  std::string ExifDateTime;          // (306)
  std::array<double, 2> ExifWhitePoint{};            // (318)
  std::array<double, 6> ExifPrimaryChromaticities{}; // (319)
  std::array<double, 3> ExifYCbCrCoefficients{};     // (529)
  int32_t ExifYCbCrPositioning = 0;                  // (531)
  std::array<double, 6> ExifReferenceBlackWhite{};   // (532)
  std::string ExifRightsNotice;      // (33432)
  double ExifExposureTime = 0.0;     // (33434)
  double ExifFNumber = 0.0;          // (33437)
  int32_t ExifExposureProgram = 0;   // (34850)
  std::array<int32_t, 2> ExifISOSpeedRatings{};  // (34855)
  std::string ExifExifVersion;       // (36864)
  std::string ExifDateTimeOriginal;  // (36867)
  std::string ExifDateTimeDigitized; // (36868)
  double ExifCompressedBitsPerPixel = 0.0;  // (37122)
  double ExifShutterSpeedValue = 0.0;       // (37377)
  double ExifApertureValue = 0.0;           // (37378)
  double ExifBrightnessValue = 0.0;         // (37379)
  double ExifExposureBiasValue = 0.0;       // (37380)
  double ExifMaxApertureValue = 0.0;        // (37381)
  double ExifSubjectDistance = 0.0;         // (37382)
  int32_t ExifMeteringMode = 0;             // (37383)
  int32_t ExifLightSource = 0;              // (37384)
  int32_t ExifFlash = 0;                    // (37385)
  double ExifFocalLength = 0.0;             // (37386)
  std::string ExifSubsecTime;               // (37520)
  std::string ExifSubsecTimeOriginal;       // (37521)
  std::string ExifSubsecTimeDigitized;      // (37522)
  std::string ExifFlashPixVersion;          // (40960)
  int32_t ExifColorSpace = 0;               // (40961)
  int32_t ExifExifImageWidth = 0;           // (40962)
  int32_t ExifExifImageHeight = 0;          // (40963)
  std::string ExifRelatedSoundFile;         // (40964)
  double ExifFocalPlaneXResolution = 0.0;   // (41486)
  double ExifFocalPlaneYResolution = 0.0;   // (41487)
  int32_t ExifFocalPlaneResolutionUnit = 0; // (41488)
  double ExifExposureIndex = 0.0;           // (41493)
  int32_t ExifSensingMethod = 0;            // (41495)
  int32_t ExifFileSource = 0;               // (41728)
  int32_t ExifSceneType = 0;                // (41729)
  std::string ExifUserComment;              // (37510) after its first 8 bytes
  std::string ExifUserCommentCode;          // (37510) its first 8 bytes
  std::string ExifXPTitle;                  // (40091)
  std::string ExifXPComment;                // (40092)
  std::string ExifXPAuthor;                 // (40093)
  std::string ExifXPKeywords;               // (40094)
  std::string ExifXPSubject;                // (40095)
  // -1: absent.
  int32_t ExifExposureMode = -1;            // (41986)
  int32_t ExifWhiteBalance = -1;            // (41987)
  double ExifDigitalZoomRatio = -1.0;       // (41988)
  int32_t ExifFocalLengthIn35mmFilm = -1;   // (41989)
  int32_t ExifSceneCaptureType = -1;        // (41990)
  int32_t ExifGainControl = -1;             // (41991)
  int32_t ExifContrast = -1;                // (41992)
  int32_t ExifSaturation = -1;              // (41993)
  int32_t ExifSharpness = -1;               // (41994)
  int32_t ExifSubjectDistanceRange = -1;    // (41996)
  std::string ExifImageUniqueID;            // (42016)

  // ---- GPS (tags of the GPS directory) ----
  std::string ExifGPSVersionID;             // (0) text a.b.c.d
  std::string ExifGPSLatitudeRef;           // (1)
  std::array<double, 3> ExifGPSLatitude{};  // (2) degrees, minutes, seconds
  std::string ExifGPSLongitudeRef;          // (3)
  std::array<double, 3> ExifGPSLongitude{}; // (4)
  std::string ExifGPSAltitudeRef;           // (5) the number as text
  double ExifGPSAltitude = 0.0;             // (6)
  std::array<double, 3> ExifGPSTimeStamp{}; // (7) hour, minute, second
  std::string ExifGPSSatellites;            // (8)
  std::string ExifGPSStatus;                // (9)
  std::string ExifGPSMeasureMode;           // (10)
  double ExifGPSDOP = 0.0;                  // (11)
  std::string ExifGPSSpeedRef;              // (12)
  double ExifGPSSpeed = 0.0;                // (13)
  std::string ExifGPSTrackRef;              // (14)
  double ExifGPSTrack = 0.0;                // (15)
  std::string ExifGPSImgDirectionRef;       // (16)
  double ExifGPSImgDirection = 0.0;         // (17)
  std::string ExifGPSMapDatum;              // (18)
  std::string ExifGPSDestLatitudeRef;       // (19)
  std::array<double, 3> ExifGPSDestLatitude{};   // (20)
  std::string ExifGPSDestLongitudeRef;      // (21)
  std::array<double, 3> ExifGPSDestLongitude{};  // (22)
  std::string ExifGPSDestBearingRef;        // (23)
  double ExifGPSDestBearing = 0.0;          // (24)
  std::string ExifGPSDestDistanceRef;       // (25)
  double ExifGPSDestDistance = 0.0;         // (26)
  std::string ExifGPSDateStamp;             // (29)
};

// The plain fields: values, texts and fixed arrays, each with its default
// as member initializer. CopyFrom copies them as a whole; SetDefaults puts
// them back to these initializers (keeping the size and resolution).
struct TIOParamsFields : TIOExifFields {
  // ---- General ----
  int32_t BitsPerSample = 8;
  std::string FileName;             // file of the last load or save
  int32_t SamplesPerPixel = 3;
  int32_t Width = 0;                // as read; the wanted size of a scaled JPEG read
  int32_t Height = 0;
  int32_t DpiX = 0;                 // written through SetDpiX / SetDpiY
  int32_t DpiY = 0;
  int32_t FileKind = 0;             // kind of the last load or save (iofilekinds.h)
  // One image index in six fields and one count in five, written only by
  // SetAllImageIndexes and SetAllImageCounts.
  int32_t ImageIndex = 0;
  int32_t ImageCount = 0;
  uint8_t GetExifThumbnail = 0;     // with JpegGetExifThumbnail; the TIFF reader's thumbnail switch
  uint8_t TiffSpareFlag = 0;

  // ---- TIFF ----
  uint8_t TiffCompression = ioTiffUncompressed;
  int32_t TiffImageIndex = 0;       // page (IFD) to read, insert position
  int32_t TiffSubIndex = -1;        // SubIFD of that page; -1 the page itself
  // 0 WhiteIsZero, 1 BlackIsZero, 2 RGB, 3 palette, 4 transparency mask,
  // 5 separated (CMYK), 6 YCbCr, 7 CIELab (tag 262 values 0-6 and 8).
  uint8_t TiffPhotometInterpret = 2;
  int32_t TiffPlanarConfig = 1;
  int32_t TiffXPos = 0;
  int32_t TiffYPos = 0;
  std::string TiffDocumentName;     // tag 269
  std::string TiffImageDescription; // tag 270
  std::string TiffPageName;         // tag 285
  int32_t TiffPageNumber = -1;      // tag 297, first value
  int32_t TiffPagesCount = -1;      // tag 297, second value
  int32_t TiffOrientation = 1;      // written with ExifOrientation
  TTiffLzwDecompressor TiffLzwDecompressor = nullptr;  // from DefaultTiffLzwDecompressor
  TTiffLzwCompressor TiffLzwCompressor = nullptr;      // from DefaultTiffLzwCompressor
  uint8_t TiffEnableAdjustOrientation = 0;
  int32_t TiffJpegQuality = 80;
  // Colour space of JPEG-compressed TIFF: 0 RGB, 1 gray, 2 YCbCr, 3 CMYK,
  // 4 RGB as well (the TIFF writer treats 4 like 0).
  uint8_t TiffJpegColorSpace = 2;
  // Deflate effort of the TIFF writer: 0 fast, 1 normal, 2 maximum.
  int32_t TiffZipCompression = 1;
  int32_t TiffSpareInt = 1;
  int32_t TiffImageCount = 0;
  int32_t TiffFillOrder = 1;
  uint8_t TiffByteOrder = 1;        // 1 little-endian ("II"), 0 big-endian
  int32_t DcxImageIndex = 0;

  // ---- GIF ----
  std::string GifVersion = "GIF89a";
  int32_t GifImageIndex = 0;
  int32_t GifXPos = 0;
  int32_t GifYPos = 0;
  int32_t GifDelayTime = 0;         // hundredths of a second
  uint8_t GifTransparent = 0;
  TIMRGB GifTranspColor{};
  uint8_t GifInterlaced = 0;
  int32_t GifWinWidth = 0;          // logical screen
  int32_t GifWinHeight = 0;
  TIMRGB GifBackground{};
  int32_t GifRatio = 0;             // pixel aspect ratio byte
  uint8_t GifAction = 2;            // disposal method
  TGifLzwDecodeProc GifLzwDecompress = nullptr;  // from DefaultGifDecodeProc
  TGifLzwEncodeProc GifLzwCompress = nullptr;    // from DefaultGifEncodeProc
  int32_t GifImageCount = 0;

  // ---- JPEG ----
  uint8_t JpegColorSpace = 2;       // 0 RGB, 1 gray, 2 YCbCr, 3 CMYK, 4 YCCK
  int32_t JpegQuality = 80;
  uint8_t JpegDCTMethod = 1;        // 0 slow integer, 1 fast integer, 2 float
  uint8_t JpegOptimalHuffman = 0;
  int32_t JpegSmooth = 0;
  uint8_t JpegProgressive = 0;
  uint8_t JpegScale = 1;            // 0 automatic, 1 full, 2 half, 3 quarter, 4 eighth
  int32_t JpegScaleUsed = 1;        // denominator used: 1, 2, 4, 8
  int32_t JpegOriginalWidth = 0;
  int32_t JpegOriginalHeight = 0;
  uint8_t JpegEnableAdjustOrientation = 0;
  uint8_t JpegGetExifThumbnail = 0;
  // Warnings of the last JPEG read: their number and the last code.
  int32_t JpegWarningCount = 0;
  int32_t JpegWarningCode = 0;

  // ---- JPEG 2000, PCX, BMP ----
  uint8_t J2kColorSpace = 1;        // 0 gray, 1 or 2 RGB; 0 for 1-bit images
  double J2kRate = 1.0;
  uint8_t J2kProgressionOrder = 0;  // 0 LRCP, 1 RLCP
  int32_t PcxVersion = 5;
  uint8_t PcxCompression = 1;       // run-length coding on write
  // Header on write: 0 and 1 the 40-byte info header, 2 the 12-byte core
  // header, 3 the 64-byte header.
  uint8_t BmpVersion = 1;
  uint8_t BmpCompression = 0;       // 1: RLE4 for 4-bit, RLE8 for 8-bit
  uint8_t BmpAlphaFlag = 0;

  // ---- ICO, CUR, PNG ----
  int32_t IcoImageIndex = 0;
  TIMRGB IcoBackground{255, 255, 255};
  int32_t CurImageIndex = 0;
  int32_t CurHotSpotX = 0;
  int32_t CurHotSpotY = 0;
  TIMRGB CurBackground{255, 255, 255};
  uint8_t PngInterlaced = 0;
  TIMRGB PngBackground{};
  uint8_t PngFilter = 0;
  int32_t PngCompression = 5;       // deflate level

  // ---- Targa ----
  int32_t TgaXPos = 0;
  int32_t TgaYPos = 0;
  uint8_t TgaCompressed = 1;
  std::string TgaImageId;
  std::string TgaAuthor;
  double TgaDate = 0.0;             // the current date after SetDefaults
  std::string TgaJobName;
  TIMRGB TgaKeyColor{};
  double TgaAspectRatio = 1.0;
  double TgaGamma = 2.2;
  uint8_t TgaGrayLevel = 0;

  // ---- AVI, PostScript, PDF ----
  int32_t AviFrameCount = 0;
  int32_t AviFrameDelay = 0;        // milliseconds per frame
  int32_t PsPaperWidth = 595;       // points
  int32_t PsPaperHeight = 842;
  uint8_t PsCompression = 1;        // 0..3
  std::string PsTitle = "No Title";
  int32_t PdfPaperWidth = 595;
  int32_t PdfPaperHeight = 842;
  uint8_t PdfCompression = 2;       // 0..4
  std::string PdfTitle;
  std::string PdfAuthor;
  std::string PdfSubject;
  std::string PdfKeywords;
  std::string PdfCreator;
  std::string PdfProducer;

  // ---- Camera raw, headerless raw ----
  uint8_t RawHalfSize = 0;
  double RawGamma = 0.6;
  double RawBright = 1.0;
  double RawRedScale = 1.0;
  double RawBlueScale = 1.0;
  std::array<uint8_t, 4> RawDecoderSwitches{1, 0, 0, 0};
  std::string RawCamera;
  uint8_t RawGetExifThumbnail = 0;
  uint8_t RawAutoAdjustThumbnail = 0;
  std::string RawSpareText;
  uint8_t RawDataBgr = 0;           // headerless data already blue-green-red
  uint8_t RawDataPlanar = 0;        // stored as planes
  int32_t RawRowAlign = 8;          // bits
  int32_t RawHeaderSize = 0;        // bytes skipped

  // ---- Remaining ----
  uint8_t PsdLoadLayers = 0;
  uint8_t PsdReplaceLayers = 1;
  uint8_t PsdSpareFlag = 0;
  std::string XmpPacket;
  // Palette of the image read: ColorMapCount entries (keep the two in step
  // through SetPalette / FreePalette).
  std::vector<TIMRGB> Palette;
  int32_t ColorMapCount = 0;
  std::array<TIOIcoSize, 16> IcoSizes{TIOIcoSize{64, 64}};
  std::array<int32_t, 16> IcoBitCounts{8};
};

class TIOParamsVals : public TObject, public TIOParamsFields {
 public:
  explicit TIOParamsVals(TIOParamsOwner* Owner = nullptr);
  ~TIOParamsVals() override;

  // Not reset by SetDefaults and not copied.
  TIOParamsOwner* OwnerIO;
  // Readers keep the file's own pixel format (gray, 16-bit, palette, CMYK)
  // instead of converting to im24RGB. Reset by SetDefaults, not copied.
  uint8_t IsNativePixelFormat = 0;
  // Fifth count field; nothing reads it; neither reset nor copied.
  int32_t ExtraImageCount = 0;
  // Left by the JPEG reader's source manager, cleared by it at each read;
  // neither reset nor copied.
  const uint8_t* JpegReaderBuffer = nullptr;
  int32_t JpegReaderBufferLength = 0;

  // Owned containers, always present.
  TIMMarkerList JpegMarkers;        // saved COM and APPn markers
  TIMIPTCInfoList IptcRecords;
  TStringList GifComments;
  TStringList PngTextKeys;          // keywords and texts of text chunks,
  TStringList PngTextValues;        //   in the same order
  TStringList PxmComments;          // comment lines of PNM files
  TIMDICOMTags DicomTags;
  TIMTagsHandler ExifMakerNote;

  // Owned, made on demand (nullptr until then).
  std::unique_ptr<TIMBitmap> ExifThumbnail;
  std::unique_ptr<TIMImagingAnnot> ImagingAnnot;
  std::unique_ptr<TIMICC> InputICCProfile;          // profile embedded in the image read
  std::unique_ptr<TIMICC> FallbackInputICCProfile;  // CMYK source when the input profile is missing

  void SetDefaults();
  // Before every load: metadata, texts and the input profile go; sizes,
  // resolution, palette and write settings stay.
  void ResetMetadata();
  // EXIF and GPS fields to their reset values, the thumbnail and maker note
  // freed, and the first EXIF APP1 marker of JpegMarkers deleted.
  void ResetExif();
  // Every field of Source, except OwnerIO, IsNativePixelFormat,
  // ExtraImageCount and the JPEG reader buffer. Without a thumbnail in
  // Source the own thumbnail stays; without annotations or a profile in
  // Source the own one is freed.
  void CopyFrom(const TIOParamsVals& Source);

  // DpiX := Value and ExifXResolution := Value; the owner's view is told.
  void SetDpiX(int32_t Value);
  void SetDpiY(int32_t Value);
  // SetDpiX with Value truncated toward zero (held to int32), then
  // ExifXResolution := Value with its fraction.
  void SetExifXResolution(double Value);
  void SetExifYResolution(double Value);
  // ImageIndex, TiffImageIndex, DcxImageIndex, GifImageIndex, IcoImageIndex,
  // CurImageIndex := Value.
  void SetAllImageIndexes(int32_t Value);
  // ImageCount, TiffImageCount, GifImageCount, AviFrameCount,
  // ExtraImageCount := Value.
  void SetAllImageCounts(int32_t Value);
  // GetExifThumbnail and JpegGetExifThumbnail.
  void SetGetExifThumbnail(uint8_t Value);
  void SetRawGetExifThumbnail(uint8_t Value) { RawGetExifThumbnail = Value; }
  // Both write TiffOrientation and ExifOrientation.
  void SetTiffOrientation(int32_t Value);
  void SetExifOrientation(int32_t Value) { SetTiffOrientation(Value); }

  // Indexed access to the EXIF arrays. An index outside the array reads 0
  // and writes nothing.
  int32_t GetExifISOSpeedRating(int32_t Index) const;
  void SetExifISOSpeedRating(int32_t Index, int32_t Value);
  double GetExifWhitePoint(int32_t Index) const;
  void SetExifWhitePoint(int32_t Index, double Value);
  double GetExifPrimaryChromaticities(int32_t Index) const;
  void SetExifPrimaryChromaticities(int32_t Index, double Value);
  double GetExifYCbCrCoefficients(int32_t Index) const;
  void SetExifYCbCrCoefficients(int32_t Index, double Value);
  double GetExifReferenceBlackWhite(int32_t Index) const;
  void SetExifReferenceBlackWhite(int32_t Index, double Value);

  // On-demand objects: made at the first call, then returned.
  TIMICC& GetInputICCProfile();
  TIMICC& GetFallbackInputICCProfile();
  // The output profile of colour conversions: the system sRGB profile.
  TIMICC& DefaultICCProfile();
  bool HasDefaultICCProfile() const { return defaultICCProfile_ != nullptr; }
  TIMImagingAnnot& GetImagingAnnot();
  TIMBitmap& GetExifThumbnailBitmap();

  // Palette := a copy of Count entries (nothing for Count <= 0 or no data).
  void SetPalette(const TIMRGB* Entries, int32_t Count);
  void FreePalette();

 private:
  void TellOwnerDpi();
  std::unique_ptr<TIMICC> defaultICCProfile_;
};
