// The size of a picture as its file's header states it, read without
// decoding anything: enough for the memory budget of picture making to know
// what a picture will take before a worker decodes it. The format table's
// size entries read the headers; this opens the file the one safe way.
#pragma once

#include <string>

#include "imaging/io/common/iolimits.h"

using TPictureHeader = TIOPictureSize;

// Reads the header of a picture file by its first bytes, whatever the name
// says, through the size entries of the format table (JPEG, PNG, TIFF, PSD,
// BMP and GIF have one). False when the file cannot be read, is of another
// format, or its header states no size.
bool ReadPictureHeader(const std::string& fileName, TPictureHeader& header);
