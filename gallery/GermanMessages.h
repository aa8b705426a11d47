// German wording of the reasons qrcl passes on: system errors (errno values)
// and the English messages of the class and imaging libraries, so that every
// line the program writes is German whatever the system's locale.
#pragma once

#include <exception>
#include <string>

#include "platform/sysutils.h"

// Failures of the gallery's own making, worded in German already: a general
// one, and one of reading or writing a file.
QRCL_DECLARE_EXCEPTION(EGalleryError, Exception)
QRCL_DECLARE_EXCEPTION(EGalleryIOError, EInOutError)

// The reason of a system error in German ("Keine Berechtigung"); codes
// without a wording of their own give "Systemfehler N".
std::string SystemErrorText(int error);

// A library message in German. Messages of known form are worded anew (the
// file names and numbers they hold are kept); one of no known form is kept
// in quotes after a German sentence that says what failed.
std::string GermanReason(const std::string& message);
// The message of an EGalleryError or EGalleryIOError is passed as it is; a
// decoder's failure (EGraphicReadError) is worded from its tag.
std::string GermanReason(const std::exception& error);

// A place where the XML scanner had to guess, or a fault it reports, in
// German; texts of unknown form are kept as they are.
std::string GermanXmlProblem(const std::string& message);

