#include "gallery/ConsoleLines.h"

#include <cerrno>

#include "gallery/GermanMessages.h"
#include "platform/console.h"

std::string TConsoleLines::OutputFailureText(int error) {
  const std::string what =
      error == EPIPE ? "Die Ausgabe lässt sich nicht mehr schreiben, ihr Empfänger (etwa tee oder less) hat geendet"
                     : "Die Ausgabe lässt sich nicht schreiben (" + SystemErrorText(error) + ")";
  return "Fehler: " + what +
         "; qrcl bricht ab wie nach Strg+C und verzeichnet, was bis hierher erzeugt wurde (die weiteren Zeilen folgen "
         "hier)";
}

void TConsoleLines::WriteLine(const std::string& line) {
  if (outputError_.load() == 0) {
    const int error = out_.TryWriteLine(line);
    if (error == 0) return;
    outputError_.store(error);
    stop_.store(true);
    if (!silent_ && err_.TryWriteLine(OutputFailureText(error)) != 0) silent_ = true;
  }
  if (!silent_ && err_.TryWriteLine(line) != 0) silent_ = true;
}
