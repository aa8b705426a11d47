// The format registry: one record per image file format the I/O component
// knows, in a process-wide list filled once at start-up and only read
// afterwards (look-ups from worker threads need no lock). It finds the
// format of a file extension, the record of a file kind and a kind's
// extensions; records added at run time carry the procedures the I/O
// component calls for formats it has no code path of its own for.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "imaging/model/core/improgress.h"

class TStream;
class TIMBitmap;
class TIOParamsVals;

// Pages of the parameters dialog (a 16-bit set) that edit a format.
inline constexpr uint16_t iopgJPEG = 4;
inline constexpr uint16_t iopgTIFF = 8;
inline constexpr uint16_t iopgGIF = 16;
inline constexpr uint16_t iopgBMP = 32;
inline constexpr uint16_t iopgPCX = 64;
inline constexpr uint16_t iopgPNG = 128;
inline constexpr uint16_t iopgTGA = 256;
inline constexpr uint16_t iopgJ2000 = 512;

using TIOReadProc = void (*)(TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params, bool ParamsOnly,
                             ProgressRecord& Progress);
using TIOWriteProc = void (*)(TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params, ProgressRecord& Progress);
// True when the stream holds the format of Kind.
using TIOTryProc = bool (*)(TStream& Stream, int32_t Kind);

// The most characters Description and Extensions keep.
inline constexpr size_t kFormatTextMax = 80;

struct FormatRecord {
  int32_t Kind = 0;
  std::string Description;   // display name
  std::string Extensions;    // upper case, without dots, separated by ";"
  // 1 for the built-in formats, whose loads and saves go through the I/O
  // component's own code; 0 for records added at run time.
  uint8_t Internal = 0;
  uint16_t DialogPages = 0;
  TIOReadProc ReadProc = nullptr;
  TIOWriteProc WriteProc = nullptr;
  TIOTryProc TryProc = nullptr;
};

// The procedures of the built-in records: nothing, nothing, never matches.
void EmptyReadProc(TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params, bool ParamsOnly,
                   ProgressRecord& Progress);
void EmptyWriteProc(TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params, ProgressRecord& Progress);
bool NeverMatchesProc(TStream& Stream, int32_t Kind);

// The records in registration order (empty before start-up).
const std::vector<std::unique_ptr<FormatRecord>>& FormatRegistry();

// The first record of Kind, nullptr when none.
const FormatRecord* FindFormatRecordByKind(int32_t Kind);
// The record whose extension list holds Ext (letter case ignored, one
// leading "." removed); records are tried in registry order, each with the
// extensions of the first record of its kind. nullptr when none (also for
// an empty Ext).
const FormatRecord* FindFormatRecordByExtension(const std::string& Ext);
// The kind of that record, 0 when none.
int32_t FileKindOfExtension(const std::string& Ext);
// The Index-th extension (from 0) of the first record of Kind as stored
// (upper case, no dot); empty when there is no such record or extension.
std::string GetFormatExtension(int32_t Kind, int32_t Index);
// Extensions of the first record of Kind (0 when none).
int32_t CountFormatExtensions(int32_t Kind);
// Splits List at its first ";": First gets the part before it, List the
// rest; without ";" First gets all of List and List becomes empty.
void TakeFirstExtension(std::string& List, std::string& First);

// Appends a copy of Record (texts cut to kFormatTextMax); returns its index.
int32_t AddFormatRecord(const FormatRecord& Record);
// Removes the first record of Kind; nothing when there is none.
void RemoveFormatRecord(int32_t Kind);
// Empties the registry, then appends a built-in record for every row of
// the format table that has one (24).
void FillFormatRegistry();
void FreeFormatRegistry();

// A loaded plug-in library that registered a format. Nothing in this
// library loads plug-ins, so the list stays empty; FreePlugins removes the
// records of any that a program adds.
struct TIMIOPlugin {
  void* Module = nullptr;
  int32_t FileKind = 0;
  uint8_t Flags = 0;
  std::string FileName;
};
std::vector<TIMIOPlugin>& IOPlugins();
// The next kind for a record added at run time (from kFirstPluginFileKind).
int32_t NextPluginFileKind();
void FreePlugins();
