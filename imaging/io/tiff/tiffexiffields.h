// The EXIF and GPS tags the TIFF reader and writer carry, each with the
// parameter field that holds it: one table per value kind, read and written
// alike.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "imaging/io/ioparams.h"

template <class T>
struct TExifField {
  uint16_t Tag;
  T TIOExifFields::*Field;
};

// Image directory: UTF-16 texts of the XP tags.
inline const TExifField<std::string> kExifXPTexts[] = {{40091, &TIOExifFields::ExifXPTitle},
                                                      {40092, &TIOExifFields::ExifXPComment},
                                                      {40093, &TIOExifFields::ExifXPAuthor},
                                                      {40094, &TIOExifFields::ExifXPKeywords},
                                                      {40095, &TIOExifFields::ExifXPSubject}};

// EXIF directory. The digital zoom ratio (41988) is a rational of its own:
// -1 means absent.
inline const TExifField<double> kExifRationals[] = {
    {33434, &TIOExifFields::ExifExposureTime},          {33437, &TIOExifFields::ExifFNumber},
    {37122, &TIOExifFields::ExifCompressedBitsPerPixel}, {37377, &TIOExifFields::ExifShutterSpeedValue},
    {37378, &TIOExifFields::ExifApertureValue},         {37379, &TIOExifFields::ExifBrightnessValue},
    {37380, &TIOExifFields::ExifExposureBiasValue},     {37381, &TIOExifFields::ExifMaxApertureValue},
    {37382, &TIOExifFields::ExifSubjectDistance},       {37386, &TIOExifFields::ExifFocalLength},
    {41486, &TIOExifFields::ExifFocalPlaneXResolution}, {41487, &TIOExifFields::ExifFocalPlaneYResolution},
    {41493, &TIOExifFields::ExifExposureIndex}};
// The rationals above that are signed (SRATIONAL): shutter speed,
// brightness and exposure bias are APEX values below zero at times.
inline bool IsSignedExifRational(uint16_t Tag) { return Tag == 37377 || Tag == 37379 || Tag == 37380; }

// SHORT values (file source and scene type: one UNDEFINED byte); the second table's fields hold -1 when absent and are then
// not written.
inline const TExifField<int32_t> kExifShorts[] = {
    {34850, &TIOExifFields::ExifExposureProgram}, {37383, &TIOExifFields::ExifMeteringMode},
    {37384, &TIOExifFields::ExifLightSource},     {37385, &TIOExifFields::ExifFlash},
    {40961, &TIOExifFields::ExifColorSpace},      {40962, &TIOExifFields::ExifExifImageWidth},
    {40963, &TIOExifFields::ExifExifImageHeight}, {41488, &TIOExifFields::ExifFocalPlaneResolutionUnit},
    {41495, &TIOExifFields::ExifSensingMethod},   {41728, &TIOExifFields::ExifFileSource},
    {41729, &TIOExifFields::ExifSceneType}};
inline const TExifField<int32_t> kExifOptionalShorts[] = {
    {41986, &TIOExifFields::ExifExposureMode},     {41987, &TIOExifFields::ExifWhiteBalance},
    {41989, &TIOExifFields::ExifFocalLengthIn35mmFilm}, {41990, &TIOExifFields::ExifSceneCaptureType},
    {41991, &TIOExifFields::ExifGainControl},      {41992, &TIOExifFields::ExifContrast},
    {41993, &TIOExifFields::ExifSaturation},       {41994, &TIOExifFields::ExifSharpness},
    {41996, &TIOExifFields::ExifSubjectDistanceRange}};
inline const TExifField<std::string> kExifTexts[] = {
    {36867, &TIOExifFields::ExifDateTimeOriginal},   {36868, &TIOExifFields::ExifDateTimeDigitized},
    {37520, &TIOExifFields::ExifSubsecTime},         {37521, &TIOExifFields::ExifSubsecTimeOriginal},
    {37522, &TIOExifFields::ExifSubsecTimeDigitized}, {40964, &TIOExifFields::ExifRelatedSoundFile},
    {42016, &TIOExifFields::ExifImageUniqueID}};

// GPS directory: inline references (up to 4 characters), texts, triples
// of rationals and single rationals.
inline const TExifField<std::string> kGpsReferences[] = {
    {1, &TIOExifFields::ExifGPSLatitudeRef},       {3, &TIOExifFields::ExifGPSLongitudeRef},
    {9, &TIOExifFields::ExifGPSStatus},            {10, &TIOExifFields::ExifGPSMeasureMode},
    {12, &TIOExifFields::ExifGPSSpeedRef},         {14, &TIOExifFields::ExifGPSTrackRef},
    {16, &TIOExifFields::ExifGPSImgDirectionRef},  {19, &TIOExifFields::ExifGPSDestLatitudeRef},
    {21, &TIOExifFields::ExifGPSDestLongitudeRef}, {23, &TIOExifFields::ExifGPSDestBearingRef},
    {25, &TIOExifFields::ExifGPSDestDistanceRef}};
inline const TExifField<std::string> kGpsTexts[] = {{8, &TIOExifFields::ExifGPSSatellites},
                                                   {18, &TIOExifFields::ExifGPSMapDatum},
                                                   {29, &TIOExifFields::ExifGPSDateStamp}};
inline const TExifField<std::array<double, 3>> kGpsTriples[] = {
    {2, &TIOExifFields::ExifGPSLatitude},      {4, &TIOExifFields::ExifGPSLongitude},
    {7, &TIOExifFields::ExifGPSTimeStamp},     {20, &TIOExifFields::ExifGPSDestLatitude},
    {22, &TIOExifFields::ExifGPSDestLongitude}};
inline const TExifField<double> kGpsRationals[] = {
    {6, &TIOExifFields::ExifGPSAltitude}, {11, &TIOExifFields::ExifGPSDOP},
    {13, &TIOExifFields::ExifGPSSpeed},   {15, &TIOExifFields::ExifGPSTrack},
    {17, &TIOExifFields::ExifGPSImgDirection}, {24, &TIOExifFields::ExifGPSDestBearing},
    {26, &TIOExifFields::ExifGPSDestDistance}};
