// The size of a picture as its file's header states it, read without
// decoding anything: enough for the memory budget of picture making to know
// what a picture will take before a worker decodes it.
#pragma once

#include <cstdint>
#include <string>

struct TPictureHeader {
  int64_t Width = 0;
  int64_t Height = 0;
  int32_t BitsPerPixel = 0;  // of the stored samples, all channels together
};

// Reads the header of a JPEG, PNG, TIFF, PSD, BMP or GIF file (by its first
// bytes, whatever the name says). False when the file cannot be read, is of
// another format, or its header states no size.
bool ReadPictureHeader(const std::string& fileName, TPictureHeader& header);
