// Content detection: the file kind of a stream or a file from its bytes.
#pragma once

#include <cstdint>
#include <string>

#include "platform/classes.h"

// The kind of the data at the stream position (0 when nothing matched);
// the position is the same afterwards.
int32_t DetectStreamFormat(TStream& Stream);
// The kind of a file's content, reconciled with its extension; Strict
// gives 0 when content and extension disagree. 0 for missing or unreadable
// files.
int32_t DetectFileFormat(const std::string& FileName, bool Strict);
// "RIFF" at the position and "AVI " eight bytes further; position restored.
bool IsAviStream(TStream& Stream);
// A layers file: "IMAGINGLAYERS" opens the 25-byte header at the position
// and the header's layer count is above 0; position restored. Fewer than 25
// bytes left is never one.
bool IsLayersStream(TStream& Stream);
// A vector-object stream: "IMV" and a version from '1' to 'P' in the 4
// bytes at the position; position restored.
bool IsIMVStream(TStream& Stream);
// A layers-and-objects stream: an int32 offset (0 .. size - 4) at the
// position, a layers stream right after it and a vector-object stream at the
// offset; position restored.
bool IsLayersAndObjectsStream(TStream& Stream);

// The detector's own content tests, cheap header comparisons first (each
// with the least stream size it asks for, the size taken as a signed 32-bit
// value as the library has always compared it); position restored.
// The 12-byte stream headers "JFIF", "PCX2" and "TIFF", and the older
// "PCX" header of four bytes.
bool HasJpegStreamHeader(TStream& Stream);
bool HasPcxStreamHeader(TStream& Stream);
bool HasOldPcxStreamHeader(TStream& Stream);
bool HasTiffStreamHeader(TStream& Stream);
bool IsGifSignature(TStream& Stream);
bool IsBmpSignature(TStream& Stream);
// Byte 0 is 10 and the version byte at most 5.
bool IsPcxSignature(TStream& Stream);
// A TIFF structure that is not a camera raw file.
bool IsTiffNotRaw(TStream& Stream);
bool IsPngSized(TStream& Stream);
// A JPEG start among the first 100 positions.
bool IsJpegNear(TStream& Stream);
