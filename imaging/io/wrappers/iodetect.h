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
