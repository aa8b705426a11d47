#include "gallery/ProgramMain.h"

#include <memory>

#include "gallery/Bib.h"
#include "gallery/FileNaming.h"
#include "gallery/GalleryBib.h"
#include "gallery/GalleryFile.h"
#include "gallery/MakeGalleryBib.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/sysutils.h"

namespace {

const char* const kBanner[] = {
    "Quillory Command Line Version 1.5.1",
    "",
    "Autor: das Quillory-Projekt, E-Mail: quillory@example.org",
    "                       https://quillory.example.org/",
    "",
};

const char* const kUsage[] = {
    "Aufruf-Syntax:   qrcl gdf-datei [/M] [/H]",
    "                 ohne Optionen wird die ganze Galerie erzeugt",
    "                 mit  /M werden nur neu benötigte Teile erzeugt",
    "                 mit  /H wird nur das HTML erzeugt",
    "",
    "Beispiel:        qrcl meinegalerie.gdf",
    "                 qrcl meinegalerie.gdf /M",
    "",
};

// The first required setting that is missing, as its message; empty when all are there.
std::string MissingSetting(const TGallery& g) {
  if (g.TemplateIndex.empty()) return "Es ist kein Template für die Index-Seiten-Datei angegeben.";
  if (g.TemplatePage.empty()) return "Es ist kein Template für die Bild-Seiten-Datei angegeben.";
  if (g.DestDir.empty()) return "Es ist kein Ziel-Verzeichnis angegeben.";
  if (g.DestIndexFilename.empty()) return "Es ist kein Name für die Ziel-Index-Datei angegeben.";
  if (g.ThumbsHorz <= 0) return "Es ist kein sinnvoller Wert (> 0) für die Anzahl Thumbnails angegeben.";
  return {};
}

}  // namespace

std::string TCallbackObject::ProgressLine(const std::string& text, const std::string& argument, int32_t index,
                                          int32_t count) {
  std::string line = text;
  if (index >= 0) line += "  [" + IntToStr(index) + "/" + IntToStr(count) + "]";
  line += " " + argument;
  return line;
}

void TCallbackObject::PrintProgress(const std::string& text, const std::string& argument, int32_t index, bool&) {
  writeLine_(ProgressLine(text, argument, index, Gallery.PictureCount()));
}

int ProgramMain(const std::vector<std::string>& args, const TLineWriter& writeLine) {
  for (const char* line : kBanner) writeLine(line);
  if (args.empty()) {
    for (const char* line : kUsage) writeLine(line);
    return 0;
  }
  const std::string& fileName = args[0];
  if (!FileExists(fileName)) {
    writeLine("Kann Datei \"" + fileName + "\" nicht finden.");
    return 0;
  }
  const std::string option = args.size() > 1 ? args[1] : std::string();
  BuildMode mode = bmFull;
  if (AnsiSameText(option, "/M")) mode = bmChangedOnly;
  else if (AnsiSameText(option, "/H")) mode = bmHtmlOnly;

  {
    auto gallery = std::make_unique<TGallery>();
    writeLine("Lese Galerie-Datei " + fileName);
    LoadGallery(*gallery, fileName, writeLine);

    if (mode == bmHtmlOnly && !HasPictureInfo(*gallery)) {
      writeLine("Die alleinige Erzeugung der HTML-Dateien ist nicht möglich, da hierzu Bild-Informationen fehlen.");
      return 0;
    }
    const std::string missing = MissingSetting(*gallery);
    if (!missing.empty()) {
      writeLine(missing);
      return 0;
    }

    bool changed = false;
    AssignFileNames(*gallery, changed, false);

    // A folder that cannot be made shows up as the first page that cannot be
    // written, with that error.
    if (!DirectoryExists(gallery->DestDir)) ForceDirectories(gallery->DestDir);

    {
      TCallbackObject printer(*gallery, writeLine);
      const bool built = BuildGallery(
          *gallery, mode,
          [&printer](const std::string& text, const std::string& argument, int32_t index, bool& abort) {
            printer.PrintProgress(text, argument, index, abort);
          });
      changed = changed || built;
    }

    if (changed) {
      writeLine("Evtl. geänderte Werte werden zurück geschrieben");
      SaveGallery(*gallery, fileName);
    }
  }
  writeLine("");
  writeLine("Fertig.");
  writeLine("");
  return 0;
}
