#include "gallery/Bib.h"

#include "base/profile.h"
#include "platform/formatting.h"

std::string UnallowedFilenameChars;
std::string DateFormat;

std::string ProductVersionText() { return std::string(kProductName) + " " + kProductVersion; }

std::string PageTrailerComment() { return std::string("<!-- Erstellt mit ") + kProductName + " " + kProductVersion + " -->"; }

void StartupGallerySettings() {
  // The unallowed characters are only read: a user adds the key by hand.
  UnallowedFilenameChars = GlobalProfile->ReadString("General", "Unallowed Filename Chars", kDefaultUnallowedFilenameChars);
  DateFormat = GlobalProfile->ReadStringDefault(std::string("General\rDate Format\r") + kDefaultDateFormat);
}

void ShutdownGallerySettings() {
  UnallowedFilenameChars.clear();
  DateFormat.clear();
}

void UseLocaleThousandSeparator(const std::string& numericLocale) {
  const bool cLocale = numericLocale.empty() || numericLocale == "C" || numericLocale == "POSIX" ||
                       numericLocale.rfind("C.", 0) == 0;
  if (cLocale) FormatSettings.ThousandSeparator.clear();
}
