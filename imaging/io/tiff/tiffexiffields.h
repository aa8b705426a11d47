// The EXIF and GPS tags the TIFF reader and writer carry, each with the
// parameter field that holds it: one table per value kind, read and written
// alike.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "imaging/io/ioparams.h"
#include "imaging/io/tiff/tifftags.h"

template <class T>
struct TExifField {
  uint16_t Tag;
  T TIOExifFields::*Field;
};

// Image directory: UTF-16 texts of the XP tags.
inline const TExifField<std::string> kExifXPTexts[] = {{kTagXPTitle, &TIOExifFields::ExifXPTitle},
                                                       {kTagXPComment, &TIOExifFields::ExifXPComment},
                                                       {kTagXPAuthor, &TIOExifFields::ExifXPAuthor},
                                                       {kTagXPKeywords, &TIOExifFields::ExifXPKeywords},
                                                       {kTagXPSubject, &TIOExifFields::ExifXPSubject}};

// EXIF directory. The digital zoom ratio is a rational of its own:
// -1 means absent.
inline const TExifField<double> kExifRationals[] = {
    {kTagExposureTime, &TIOExifFields::ExifExposureTime},
    {kTagFNumber, &TIOExifFields::ExifFNumber},
    {kTagCompressedBitsPerPixel, &TIOExifFields::ExifCompressedBitsPerPixel},
    {kTagShutterSpeedValue, &TIOExifFields::ExifShutterSpeedValue},
    {kTagApertureValue, &TIOExifFields::ExifApertureValue},
    {kTagBrightnessValue, &TIOExifFields::ExifBrightnessValue},
    {kTagExposureBiasValue, &TIOExifFields::ExifExposureBiasValue},
    {kTagMaxApertureValue, &TIOExifFields::ExifMaxApertureValue},
    {kTagSubjectDistance, &TIOExifFields::ExifSubjectDistance},
    {kTagFocalLength, &TIOExifFields::ExifFocalLength},
    {kTagFocalPlaneXResolution, &TIOExifFields::ExifFocalPlaneXResolution},
    {kTagFocalPlaneYResolution, &TIOExifFields::ExifFocalPlaneYResolution},
    {kTagExposureIndex, &TIOExifFields::ExifExposureIndex}};
// The rationals above that are signed (SRATIONAL): shutter speed,
// brightness and exposure bias are APEX values below zero at times.
inline bool IsSignedExifRational(uint16_t Tag) {
  return Tag == kTagShutterSpeedValue || Tag == kTagBrightnessValue || Tag == kTagExposureBiasValue;
}

// SHORT values (file source and scene type: one UNDEFINED byte); the second
// table's fields hold -1 when absent and are then not written.
inline const TExifField<int32_t> kExifShorts[] = {
    {kTagExposureProgram, &TIOExifFields::ExifExposureProgram},
    {kTagMeteringMode, &TIOExifFields::ExifMeteringMode},
    {kTagLightSource, &TIOExifFields::ExifLightSource},
    {kTagFlash, &TIOExifFields::ExifFlash},
    {kTagColorSpace, &TIOExifFields::ExifColorSpace},
    {kTagPixelXDimension, &TIOExifFields::ExifExifImageWidth},
    {kTagPixelYDimension, &TIOExifFields::ExifExifImageHeight},
    {kTagFocalPlaneResolutionUnit, &TIOExifFields::ExifFocalPlaneResolutionUnit},
    {kTagSensingMethod, &TIOExifFields::ExifSensingMethod},
    {kTagFileSource, &TIOExifFields::ExifFileSource},
    {kTagSceneType, &TIOExifFields::ExifSceneType}};
inline const TExifField<int32_t> kExifOptionalShorts[] = {
    {kTagExposureMode, &TIOExifFields::ExifExposureMode},
    {kTagWhiteBalance, &TIOExifFields::ExifWhiteBalance},
    {kTagFocalLengthIn35mmFilm, &TIOExifFields::ExifFocalLengthIn35mmFilm},
    {kTagSceneCaptureType, &TIOExifFields::ExifSceneCaptureType},
    {kTagGainControl, &TIOExifFields::ExifGainControl},
    {kTagContrast, &TIOExifFields::ExifContrast},
    {kTagSaturation, &TIOExifFields::ExifSaturation},
    {kTagSharpness, &TIOExifFields::ExifSharpness},
    {kTagSubjectDistanceRange, &TIOExifFields::ExifSubjectDistanceRange}};
inline const TExifField<std::string> kExifTexts[] = {{kTagDateTimeOriginal, &TIOExifFields::ExifDateTimeOriginal},
                                                     {kTagDateTimeDigitized, &TIOExifFields::ExifDateTimeDigitized},
                                                     {kTagSubsecTime, &TIOExifFields::ExifSubsecTime},
                                                     {kTagSubsecTimeOriginal, &TIOExifFields::ExifSubsecTimeOriginal},
                                                     {kTagSubsecTimeDigitized, &TIOExifFields::ExifSubsecTimeDigitized},
                                                     {kTagRelatedSoundFile, &TIOExifFields::ExifRelatedSoundFile},
                                                     {kTagImageUniqueId, &TIOExifFields::ExifImageUniqueID}};

// GPS directory: inline references (up to 4 characters), texts, triples
// of rationals and single rationals.
inline const TExifField<std::string> kGpsReferences[] = {
    {kGpsTagLatitudeRef, &TIOExifFields::ExifGPSLatitudeRef},
    {kGpsTagLongitudeRef, &TIOExifFields::ExifGPSLongitudeRef},
    {kGpsTagStatus, &TIOExifFields::ExifGPSStatus},
    {kGpsTagMeasureMode, &TIOExifFields::ExifGPSMeasureMode},
    {kGpsTagSpeedRef, &TIOExifFields::ExifGPSSpeedRef},
    {kGpsTagTrackRef, &TIOExifFields::ExifGPSTrackRef},
    {kGpsTagImgDirectionRef, &TIOExifFields::ExifGPSImgDirectionRef},
    {kGpsTagDestLatitudeRef, &TIOExifFields::ExifGPSDestLatitudeRef},
    {kGpsTagDestLongitudeRef, &TIOExifFields::ExifGPSDestLongitudeRef},
    {kGpsTagDestBearingRef, &TIOExifFields::ExifGPSDestBearingRef},
    {kGpsTagDestDistanceRef, &TIOExifFields::ExifGPSDestDistanceRef}};
inline const TExifField<std::string> kGpsTexts[] = {{kGpsTagSatellites, &TIOExifFields::ExifGPSSatellites},
                                                    {kGpsTagMapDatum, &TIOExifFields::ExifGPSMapDatum},
                                                    {kGpsTagDateStamp, &TIOExifFields::ExifGPSDateStamp}};
inline const TExifField<std::array<double, 3>> kGpsTriples[] = {
    {kGpsTagLatitude, &TIOExifFields::ExifGPSLatitude},
    {kGpsTagLongitude, &TIOExifFields::ExifGPSLongitude},
    {kGpsTagTimeStamp, &TIOExifFields::ExifGPSTimeStamp},
    {kGpsTagDestLatitude, &TIOExifFields::ExifGPSDestLatitude},
    {kGpsTagDestLongitude, &TIOExifFields::ExifGPSDestLongitude}};
inline const TExifField<double> kGpsRationals[] = {{kGpsTagAltitude, &TIOExifFields::ExifGPSAltitude},
                                                   {kGpsTagDop, &TIOExifFields::ExifGPSDOP},
                                                   {kGpsTagSpeed, &TIOExifFields::ExifGPSSpeed},
                                                   {kGpsTagTrack, &TIOExifFields::ExifGPSTrack},
                                                   {kGpsTagImgDirection, &TIOExifFields::ExifGPSImgDirection},
                                                   {kGpsTagDestBearing, &TIOExifFields::ExifGPSDestBearing},
                                                   {kGpsTagDestDistance, &TIOExifFields::ExifGPSDestDistance}};
