// Names for the numbers a TIFF structure stores: tag ids of the image, EXIF
// and GPS directories, field types, and the values of the tags whose codes
// the reader, the writer and the EXIF decoding test (compression,
// photometric interpretation, predictor, extra samples, orientation, ...).
// The numbers are those files carry; one name per number, used everywhere.
#pragma once

#include <cstdint>

// ---- Field types (bytes per value in TiffTypeSize) ----------------------------------------
inline constexpr uint16_t kFieldByte = 1;
inline constexpr uint16_t kFieldAscii = 2;
inline constexpr uint16_t kFieldShort = 3;
inline constexpr uint16_t kFieldLong = 4;
inline constexpr uint16_t kFieldRational = 5;
inline constexpr uint16_t kFieldSByte = 6;
inline constexpr uint16_t kFieldUndefined = 7;
inline constexpr uint16_t kFieldSShort = 8;
inline constexpr uint16_t kFieldSLong = 9;
inline constexpr uint16_t kFieldSRational = 10;
inline constexpr uint16_t kFieldFloat = 11;
inline constexpr uint16_t kFieldDouble = 12;

// ---- Image directory ------------------------------------------------------------------------
inline constexpr uint16_t kTagNewSubfileType = 254;
inline constexpr uint16_t kTagImageWidth = 256;
inline constexpr uint16_t kTagImageLength = 257;
inline constexpr uint16_t kTagBitsPerSample = 258;
inline constexpr uint16_t kTagCompression = 259;
inline constexpr uint16_t kTagPhotometric = 262;
inline constexpr uint16_t kTagFillOrder = 266;
inline constexpr uint16_t kTagDocumentName = 269;
inline constexpr uint16_t kTagImageDescription = 270;
inline constexpr uint16_t kTagMake = 271;
inline constexpr uint16_t kTagModel = 272;
inline constexpr uint16_t kTagStripOffsets = 273;
inline constexpr uint16_t kTagOrientation = 274;
inline constexpr uint16_t kTagSamplesPerPixel = 277;
inline constexpr uint16_t kTagRowsPerStrip = 278;
inline constexpr uint16_t kTagStripByteCounts = 279;
inline constexpr uint16_t kTagXResolution = 282;
inline constexpr uint16_t kTagYResolution = 283;
inline constexpr uint16_t kTagPlanarConfig = 284;
inline constexpr uint16_t kTagPageName = 285;
inline constexpr uint16_t kTagXPosition = 286;
inline constexpr uint16_t kTagYPosition = 287;
inline constexpr uint16_t kTagT4Options = 292;
inline constexpr uint16_t kTagT6Options = 293;
inline constexpr uint16_t kTagResolutionUnit = 296;
inline constexpr uint16_t kTagPageNumber = 297;
inline constexpr uint16_t kTagSoftware = 305;
inline constexpr uint16_t kTagDateTime = 306;
inline constexpr uint16_t kTagArtist = 315;
inline constexpr uint16_t kTagPredictor = 317;
inline constexpr uint16_t kTagWhitePoint = 318;
inline constexpr uint16_t kTagPrimaryChromaticities = 319;
inline constexpr uint16_t kTagColorMap = 320;
inline constexpr uint16_t kTagTileWidth = 322;
inline constexpr uint16_t kTagTileLength = 323;
inline constexpr uint16_t kTagTileOffsets = 324;
inline constexpr uint16_t kTagTileByteCounts = 325;
inline constexpr uint16_t kTagCleanFaxData = 327;
inline constexpr uint16_t kTagSubIfds = 330;
inline constexpr uint16_t kTagExtraSamples = 338;
inline constexpr uint16_t kTagJpegTables = 347;
inline constexpr uint16_t kTagJpegProc = 512;
inline constexpr uint16_t kTagJpegInterchangeFormat = 513;
inline constexpr uint16_t kTagJpegInterchangeFormatLength = 514;
inline constexpr uint16_t kTagYCbCrCoefficients = 529;
inline constexpr uint16_t kTagYCbCrSubsampling = 530;
inline constexpr uint16_t kTagYCbCrPositioning = 531;
inline constexpr uint16_t kTagReferenceBlackWhite = 532;
inline constexpr uint16_t kTagXmp = 700;
inline constexpr uint16_t kTagImagingAnnotations = 32932;
inline constexpr uint16_t kTagCopyright = 33432;
inline constexpr uint16_t kTagIptc = 33723;
inline constexpr uint16_t kTagExifIfd = 34665;
inline constexpr uint16_t kTagIccProfile = 34675;
inline constexpr uint16_t kTagGpsIfd = 34853;
inline constexpr uint16_t kTagTiffEpStandardId = 37398;
inline constexpr uint16_t kTagXPTitle = 40091;
inline constexpr uint16_t kTagXPComment = 40092;
inline constexpr uint16_t kTagXPAuthor = 40093;
inline constexpr uint16_t kTagXPKeywords = 40094;
inline constexpr uint16_t kTagXPSubject = 40095;
inline constexpr uint16_t kTagDngVersion = 50706;
// Tags of the thumbnail and TIFF/EP directories that share a value list
// with an EXIF tag.
inline constexpr uint16_t kTagThumbnailResolutionUnit = 0x5030;
inline constexpr uint16_t kTagEpFocalPlaneResolutionUnit = 0x9210;
inline constexpr uint16_t kTagEpSensingMethod = 0x9217;

// ---- EXIF directory -------------------------------------------------------------------------
inline constexpr uint16_t kTagExposureTime = 33434;
inline constexpr uint16_t kTagFNumber = 33437;
inline constexpr uint16_t kTagExposureProgram = 34850;
inline constexpr uint16_t kTagIsoSpeedRatings = 34855;
inline constexpr uint16_t kTagExifVersion = 36864;
inline constexpr uint16_t kTagDateTimeOriginal = 36867;
inline constexpr uint16_t kTagDateTimeDigitized = 36868;
inline constexpr uint16_t kTagComponentsConfiguration = 37121;
inline constexpr uint16_t kTagCompressedBitsPerPixel = 37122;
inline constexpr uint16_t kTagShutterSpeedValue = 37377;
inline constexpr uint16_t kTagApertureValue = 37378;
inline constexpr uint16_t kTagBrightnessValue = 37379;
inline constexpr uint16_t kTagExposureBiasValue = 37380;
inline constexpr uint16_t kTagMaxApertureValue = 37381;
inline constexpr uint16_t kTagSubjectDistance = 37382;
inline constexpr uint16_t kTagMeteringMode = 37383;
inline constexpr uint16_t kTagLightSource = 37384;
inline constexpr uint16_t kTagFlash = 37385;
inline constexpr uint16_t kTagFocalLength = 37386;
inline constexpr uint16_t kTagMakerNote = 37500;
inline constexpr uint16_t kTagUserComment = 37510;
inline constexpr uint16_t kTagSubsecTime = 37520;
inline constexpr uint16_t kTagSubsecTimeOriginal = 37521;
inline constexpr uint16_t kTagSubsecTimeDigitized = 37522;
inline constexpr uint16_t kTagFlashpixVersion = 40960;
inline constexpr uint16_t kTagColorSpace = 40961;
inline constexpr uint16_t kTagPixelXDimension = 40962;
inline constexpr uint16_t kTagPixelYDimension = 40963;
inline constexpr uint16_t kTagRelatedSoundFile = 40964;
inline constexpr uint16_t kTagFocalPlaneXResolution = 41486;
inline constexpr uint16_t kTagFocalPlaneYResolution = 41487;
inline constexpr uint16_t kTagFocalPlaneResolutionUnit = 41488;
inline constexpr uint16_t kTagExposureIndex = 41493;
inline constexpr uint16_t kTagSensingMethod = 41495;
inline constexpr uint16_t kTagFileSource = 41728;
inline constexpr uint16_t kTagSceneType = 41729;
inline constexpr uint16_t kTagCustomRendered = 41985;
inline constexpr uint16_t kTagExposureMode = 41986;
inline constexpr uint16_t kTagWhiteBalance = 41987;
inline constexpr uint16_t kTagDigitalZoomRatio = 41988;
inline constexpr uint16_t kTagFocalLengthIn35mmFilm = 41989;
inline constexpr uint16_t kTagSceneCaptureType = 41990;
inline constexpr uint16_t kTagGainControl = 41991;
inline constexpr uint16_t kTagContrast = 41992;
inline constexpr uint16_t kTagSaturation = 41993;
inline constexpr uint16_t kTagSharpness = 41994;
inline constexpr uint16_t kTagSubjectDistanceRange = 41996;
inline constexpr uint16_t kTagImageUniqueId = 42016;

// ---- GPS directory --------------------------------------------------------------------------
inline constexpr uint16_t kGpsTagVersionId = 0;
inline constexpr uint16_t kGpsTagLatitudeRef = 1;
inline constexpr uint16_t kGpsTagLatitude = 2;
inline constexpr uint16_t kGpsTagLongitudeRef = 3;
inline constexpr uint16_t kGpsTagLongitude = 4;
inline constexpr uint16_t kGpsTagAltitudeRef = 5;
inline constexpr uint16_t kGpsTagAltitude = 6;
inline constexpr uint16_t kGpsTagTimeStamp = 7;
inline constexpr uint16_t kGpsTagSatellites = 8;
inline constexpr uint16_t kGpsTagStatus = 9;
inline constexpr uint16_t kGpsTagMeasureMode = 10;
inline constexpr uint16_t kGpsTagDop = 11;
inline constexpr uint16_t kGpsTagSpeedRef = 12;
inline constexpr uint16_t kGpsTagSpeed = 13;
inline constexpr uint16_t kGpsTagTrackRef = 14;
inline constexpr uint16_t kGpsTagTrack = 15;
inline constexpr uint16_t kGpsTagImgDirectionRef = 16;
inline constexpr uint16_t kGpsTagImgDirection = 17;
inline constexpr uint16_t kGpsTagMapDatum = 18;
inline constexpr uint16_t kGpsTagDestLatitudeRef = 19;
inline constexpr uint16_t kGpsTagDestLatitude = 20;
inline constexpr uint16_t kGpsTagDestLongitudeRef = 21;
inline constexpr uint16_t kGpsTagDestLongitude = 22;
inline constexpr uint16_t kGpsTagDestBearingRef = 23;
inline constexpr uint16_t kGpsTagDestBearing = 24;
inline constexpr uint16_t kGpsTagDestDistanceRef = 25;
inline constexpr uint16_t kGpsTagDestDistance = 26;
inline constexpr uint16_t kGpsTagProcessingMethod = 27;
inline constexpr uint16_t kGpsTagAreaInformation = 28;
inline constexpr uint16_t kGpsTagDateStamp = 29;
inline constexpr uint16_t kGpsTagDifferential = 30;

// ---- Values ---------------------------------------------------------------------------------
// Compression.
inline constexpr uint16_t kCompressionNone = 1;
inline constexpr uint16_t kCompressionCcittRle = 2;
inline constexpr uint16_t kCompressionCcittFax3 = 3;
inline constexpr uint16_t kCompressionCcittFax4 = 4;
inline constexpr uint16_t kCompressionLzw = 5;
inline constexpr uint16_t kCompressionOldJpeg = 6;
inline constexpr uint16_t kCompressionJpeg = 7;
inline constexpr uint16_t kCompressionAdobeDeflate = 8;
inline constexpr uint16_t kCompressionPackBits = 32773;
inline constexpr uint16_t kCompressionDeflate = 32946;
inline constexpr uint16_t kCompressionJpeg2000 = 34712;

// Photometric interpretation.
inline constexpr uint16_t kPhotometricWhiteIsZero = 0;
inline constexpr uint16_t kPhotometricBlackIsZero = 1;
inline constexpr uint16_t kPhotometricRgb = 2;
inline constexpr uint16_t kPhotometricPalette = 3;
inline constexpr uint16_t kPhotometricMask = 4;
inline constexpr uint16_t kPhotometricSeparated = 5;  // CMYK
inline constexpr uint16_t kPhotometricYCbCr = 6;
inline constexpr uint16_t kPhotometricCieLab = 8;
inline constexpr uint16_t kPhotometricCfa = 32803;
inline constexpr uint16_t kPhotometricLinearRaw = 34892;

// Planar configuration.
inline constexpr uint16_t kPlanarContig = 1;
inline constexpr uint16_t kPlanarSeparate = 2;

// Predictor.
inline constexpr uint16_t kPredictorNone = 1;
inline constexpr uint16_t kPredictorHorizontal = 2;

// Extra samples: what a fourth (or second) sample holds.
inline constexpr uint16_t kExtraSamplesUnspecified = 0;
inline constexpr uint16_t kExtraSamplesAssociatedAlpha = 1;
inline constexpr uint16_t kExtraSamplesUnassociatedAlpha = 2;

// Orientation: where row 0 and column 0 lie.
inline constexpr uint16_t kOrientationTopLeft = 1;
inline constexpr uint16_t kOrientationLeftBottom = 8;

// Fill order of the bits in a byte.
inline constexpr uint16_t kFillOrderMsbFirst = 1;
inline constexpr uint16_t kFillOrderLsbFirst = 2;

// Resolution unit.
inline constexpr uint16_t kResolutionUnitNone = 1;
inline constexpr uint16_t kResolutionUnitInch = 2;
inline constexpr uint16_t kResolutionUnitCentimetre = 3;

// YCbCr positioning of the chroma samples.
inline constexpr uint16_t kYCbCrCentred = 1;
inline constexpr uint16_t kYCbCrCosited = 2;

// Old-style JPEG process.
inline constexpr uint16_t kJpegProcBaseline = 1;

// T4 options: two-dimensional coding.
inline constexpr uint32_t kT4TwoDimensional = 1;

// EXIF colour space.
inline constexpr uint16_t kColorSpaceSrgb = 1;
inline constexpr uint16_t kColorSpaceUncalibrated = 0xFFFF;
