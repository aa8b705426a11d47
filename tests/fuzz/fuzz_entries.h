// The fuzz targets' entry points in the replay program, by name (the table
// is made at configuration from the *_fuzz.cpp files).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct TFuzzEntry {
  const char* Name;
  int (*Run)(const uint8_t* data, size_t size);
};

const std::vector<TFuzzEntry>& FuzzEntries();
