// Program-wide names of the gallery generator: product and version texts,
// the build modes, and the two start-up settings that the naming and page
// code read from the settings file.
#pragma once

#include <cstdint>
#include <string>

inline constexpr const char* kProductName = "Quillory";
inline constexpr const char* kProductVersion = "1.5.1";
// "Quillory 1.5.1", the value of the QRVERSION placeholder.
std::string ProductVersionText();
// The comment that ends every generated page, after a CR LF.
std::string PageTrailerComment();

enum BuildMode : uint8_t {
  bmFull = 0,         // no option: every thumbnail and display image
  bmChangedOnly = 1,  // "/M": only missing or stale ones
  bmHtmlOnly = 2,     // "/H": no picture is loaded or written
};

// Characters replaced by "_" in generated file names. Read from section
// "General", key "Unallowed Filename Chars", and never written back.
extern std::string UnallowedFilenameChars;
// Date format of the CREATIONDATE placeholder; section "General", key
// "Date Format", written back when it holds the default.
extern std::string DateFormat;

inline constexpr const char* kDefaultUnallowedFilenameChars = "\\/:*?\"<>|;";
inline constexpr const char* kDefaultDateFormat = "DD.MM.YYYY HH:NN:SS";

// Reads both start-up settings from the global profile; called once at
// program start after the profile exists. Shutdown clears them.
void StartupGallerySettings();
void ShutdownGallerySettings();

// Numbers follow the locale's separators; under a C or POSIX numeric locale
// (`numericLocale` as setlocale named it before the format settings were
// read) they get no thousands separator, as the C library writes them:
// "ISO 1000", "1/1250 s", never "1,250", which a German reader takes for
// 1.25. Changes FormatSettings.
void UseLocaleThousandSeparator(const std::string& numericLocale);
