// What the class library's bitmap found damaged in the last file it read on
// this thread while still making a picture of it.
#pragma once

#include <string>

// Set by TBitmap::LoadFromStream: run-length data that end before the
// picture does (the rows not reached stay blank); empty after a sound file.
// Only the thread that read the bitmap sees it.
const std::string& LastBitmapLoadDamage();
