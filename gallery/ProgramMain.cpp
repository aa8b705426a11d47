#include "gallery/ProgramMain.h"

#include <sys/stat.h>
#include <time.h>

#include <cstdlib>
#include <memory>
#include <set>

#include "gallery/Bib.h"
#include "gallery/EnvironmentSettings.h"
#include "gallery/FileNaming.h"
#include "gallery/GalleryBib.h"
#include "gallery/GalleryFile.h"
#include "gallery/GermanMessages.h"
#include "gallery/InputSurvey.h"
#include "gallery/LeftoverTemps.h"
#include "gallery/MakeGalleryBib.h"
#include "gallery/OutputFolders.h"
#include "gallery/PictureFile.h"
#include "gallery/PictureMakerInterface.h"
#include "gallery/RecordCheck.h"
#include "gallery/RunLock.h"
#include "platform/consoletext.h"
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
  if (const std::string name = IndexPageName(g, 1); IsNoFileName(name))
    return "Der Name der Ziel-Index-Datei \"" + name + "\" ist kein Dateiname, sondern benennt ein Verzeichnis.";
  if (g.ThumbsHorz <= 0) return "Es ist kein sinnvoller Wert (> 0) für die Anzahl Thumbnails angegeben.";
  // Index pages have names fixed by the settings: two of them at one name
  // cannot be named apart, as other outputs are.
  if (const int32_t n = IndexPageClash(g); n > 0)
    return "Die Index-Seite " + IntToStr(n) + " bekäme denselben Dateinamen \"" + IndexPageName(g, n) +
           "\" wie die erste, und beide landeten in einer Datei; bitte <dest-index-filename> (\"" +
           g.DestIndexFilename + "\"), <nc-indexpages-prefix> (\"" + g.NcIndexPages.Prefix +
           "\") oder <nc-indexpages-postfix> (\"" + g.NcIndexPages.Postfix + "\") ändern.";
  return {};
}

// The line that says why a run stops before it builds: a "Fehler" line like
// every other that reports a failure.
std::string StopLine(const std::string& text) { return TCallbackObject::ProgressLine("Fehler", text, -1, 0); }

// "--help", "-h" and "/?" ask for the usage text ("-H" is "/H").
bool IsHelpSwitch(const std::string& arg) { return arg == "--help" || arg == "-h" || arg == "/?"; }

// "/M" or "-M", "/H" or "-H" (letter case ignored).
bool IsModeSwitch(const std::string& arg) {
  return AnsiSameText(arg, "/M") || AnsiSameText(arg, "-M") || AnsiSameText(arg, "/H") || AnsiSameText(arg, "-H");
}

// The build mode from the arguments after the file name: "/M" or "-M",
// "/H" or "-H" (letter case ignored), or none. Anything else there, or two
// modes, is a mistake that must not turn into a full build: the result is
// its message then, else empty.
std::string ReadMode(const std::vector<std::string>& args, BuildMode& mode) {
  mode = bmFull;
  bool seen = false;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    BuildMode m = bmFull;
    if (AnsiSameText(arg, "/M") || AnsiSameText(arg, "-M")) m = bmChangedOnly;
    else if (AnsiSameText(arg, "/H") || AnsiSameText(arg, "-H")) m = bmHtmlOnly;
    else return "Unbekannte Option \"" + arg + "\"; erlaubt sind /M und /H.";
    if (seen && m != mode) return "Die Optionen /M und /H schließen einander aus; bitte nur eine angeben.";
    mode = m;
    seen = true;
  }
  return {};
}

int64_t NowNs() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// The definition file itself: the target of a symbolic link, resolved once,
// so that a link and the file it names are one gallery (one lock, and the
// temporary files written and cleaned up beside the real file); the name as
// given for anything else.
std::string DefinitionFilePath(const std::string& fileName) {
  struct stat st {};
  if (::lstat(fileName.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return fileName;
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(fileName.c_str(), nullptr), &std::free);
  return real ? std::string(real.get()) : fileName;
}

// Writes the gallery back to its definition file, but never over a file
// that someone changed while the build ran; says so once.
class TDefinitionWriter {
 public:
  // `path` is the file written, `fileName` its name in messages; `lock` is
  // the run's lock, which takes each new file written in as well.
  TDefinitionWriter(const TGallery& g, std::string path, std::string fileName, const TLineWriter& writeLine,
                    int32_t& errors, TRunLock& lock)
      : g_(g),
        path_(std::move(path)),
        fileName_(std::move(fileName)),
        writeLine_(writeLine),
        errors_(errors),
        lock_(lock) {
    GetFileStamp(path_, stamp_);
  }
  bool Refused() const { return refused_; }
  // Leaves the file as it is for the whole run, saying why in one line.
  void Keep(const std::string& reason) {
    if (refused_) return;
    refused_ = true;
    ReportError("Galerie-Datei \"" + fileName_ + "\" " + reason +
                " und bleibt, wie sie ist; die Werte dieses Laufs werden nicht zurück geschrieben");
  }
  // A file that cannot be written is reported ("Fehler" with the file and
  // the reason) and stays as it was; the run goes on.
  void Save() {
    try {
      if (refused_) return;
      if (SaveGalleryOver(g_, path_, stamp_)) {
        lock_.HoldReplacedFile();
        return;
      }
      Keep("wurde während des Laufs geändert");
    } catch (const EInOutError& e) {
      // Said once, however often the build tries again.
      if (const std::string reason = GermanReason(e); reported_.insert(reason).second) ReportError(reason);
    }
  }

 private:
  void ReportError(const std::string& text) {
    ++errors_;
    writeLine_(TCallbackObject::ProgressLine("Fehler", text, -1, g_.PictureCount()));
  }
  const TGallery& g_;
  std::string path_;
  std::string fileName_;
  const TLineWriter& writeLine_;
  int32_t& errors_;
  TRunLock& lock_;
  TFileStamp stamp_;
  bool refused_ = false;
  std::set<std::string> reported_;
};

// The lines of a run that found not one of its pictures and templates:
// each of them as the build would report it, the hint, and why nothing is
// made.
void ReportNothingFound(const TGallery& g, const std::string& hint, const TLineWriter& writeLine) {
  const int32_t count = g.PictureCount();
  for (const std::string* t : {&g.TemplateIndex, &g.TemplatePage})
    writeLine(TCallbackObject::ProgressLine("Fehler", TemplateProblemText(*t, "nicht gefunden"), -1, count));
  const auto& pictures = g.Pictures();
  for (size_t i = 0; i < pictures.size(); ++i) {
    const std::string& name = pictures[i]->Filename;
    writeLine(name.empty() ? TCallbackObject::ProgressLine("Fehler", kNoFilenameText, static_cast<int32_t>(i), count)
                           : TCallbackObject::ProgressLine("Fehler beim Lesen von",
                                                           name + ": " + PictureFileProblem(name),
                                                           static_cast<int32_t>(i), count));
  }
  if (!hint.empty()) writeLine(hint);
  writeLine(TCallbackObject::ProgressLine("Fehler",
                                          "Weder ein Bild noch ein Template wurde gefunden; es wird nichts erzeugt, "
                                          "und die Galerie-Datei bleibt, wie sie ist",
                                          -1, count));
}

}  // namespace

std::string TCallbackObject::ProgressLine(const std::string& text, const std::string& argument, int32_t index,
                                          int32_t count) {
  std::string line = text;
  if (index >= 0) line += "  [" + IntToStr(index) + "/" + IntToStr(count) + "]";
  // A "Fehler" or "Warnung" line without a picture's place gets a colon
  // where the place would separate it from its message: every such line
  // reads the same way.
  else if (text == "Fehler" || text == "Warnung") line += ":";
  line += " " + argument;
  return line;
}

void TCallbackObject::PrintProgress(const std::string& text, const std::string& argument, int32_t index,
                                    TProgressSeverity severity, bool&) {
  if (severity == TProgressSeverity::Error) ++ErrorCount;
  writeLine_(ProgressLine(text, argument, index, Gallery.PictureCount()));
}

int ProgramMain(const std::vector<std::string>& args, const TLineWriter& consoleLine, const TProgramOptions& options) {
  const int64_t runStartNs = NowNs();
  // Names and texts from files reach the terminal as text, never as its
  // control sequences.
  const TLineWriter writeLine = [&consoleLine](const std::string& line) { consoleLine(ConsoleSafeText(line)); };
  for (const char* line : kBanner) writeLine(line);
  if (args.empty()) {
    for (const char* line : kUsage) writeLine(line);
    return kExitStopped;
  }
  for (const std::string& arg : args) {
    if (IsHelpSwitch(arg)) {
      for (const char* line : kUsage) writeLine(line);
      return kExitDone;
    }
  }
  const std::string& fileName = args[0];
  if (!FileExists(fileName) && IsModeSwitch(fileName) && args.size() >= 2 && FileExists(args[1])) {
    // "qrcl /M g.gdf": the option was put first.
    writeLine(StopLine("Die Galerie-Datei kommt zuerst, die Option danach: qrcl " + args[1] + " " + fileName));
    writeLine("");
    for (const char* line : kUsage) writeLine(line);
    return kExitStopped;
  }
  if (const std::string kind = NonRegularFileKind(fileName); !kind.empty()) {
    // There, but no file to read (a folder, a FIFO that would wait for a
    // writer): said as what it is, not as missing.
    writeLine(TCallbackObject::ProgressLine(
        "Fehler", "Galerie-Datei \"" + fileName + "\" ist keine normale Datei, sondern " + kind, -1, 0));
    return kExitStopped;
  }
  if (!FileExists(fileName)) {
    writeLine(StopLine("Kann Datei \"" + fileName + "\" nicht finden."));
    return kExitStopped;
  }
  BuildMode mode = bmFull;
  if (const std::string problem = ReadMode(args, mode); !problem.empty()) {
    writeLine(StopLine(problem));
    writeLine("");
    for (const char* line : kUsage) writeLine(line);
    return kExitStopped;
  }
  // A budget or thread count mistyped would be the default in silence (a
  // "1GB" budget of half the memory, say).
  if (const std::vector<std::string> problems = EnvironmentSettingProblems(); !problems.empty()) {
    for (const std::string& problem : problems) writeLine(TCallbackObject::ProgressLine("Fehler", problem, -1, 0));
    return kExitStopped;
  }

  // One run per gallery: a second one would take the first one's temporary
  // files for leftovers and remove them, and its write-back would cross the
  // first one's. Held until the run ends.
  const std::string realFile = DefinitionFilePath(fileName);
  TRunLock runLock(realFile);
  if (runLock.HeldElsewhere()) {
    writeLine(TCallbackObject::ProgressLine("Fehler",
                                            "Ein anderer Lauf von qrcl arbeitet gerade an der Galerie-Datei \"" +
                                                fileName + "\"; dieser Lauf endet, ohne etwas zu ändern",
                                            -1, 0));
    return kExitStopped;
  }

  int32_t errors = 0;
  {
    auto gallery = std::make_unique<TGallery>();
    writeLine("Lese Galerie-Datei " + fileName);
    // What is read is stamped first: a change made while it is read or
    // while the build runs keeps the file from being written over.
    TDefinitionWriter definition(*gallery, realFile, fileName, writeLine, errors, runLock);
    int64_t recoveries = 0;
    std::string unreadable;
    bool namesFromRecord = false;
    if (!LoadGallery(*gallery, realFile, writeLine, &recoveries, &unreadable, &namesFromRecord, options.StopSignal)) {
      // Said as it is: the settings checks below would only name the first
      // setting the defaults lack.
      writeLine(TCallbackObject::ProgressLine("Fehler", "Galerie-Datei \"" + fileName + "\" " + unreadable, -1, 0));
      return kExitStopped;
    }
    // Written back, a file that had to be read by guesswork would keep the
    // guesses for good (a picture dropped, "&" lost); the run still builds
    // what it could read.
    if (recoveries > 0)
      definition.Keep("ist kein wohlgeformtes XML (" + IntToStr(recoveries) +
                      (recoveries == 1 ? " Stelle" : " Stellen") + ", siehe oben)");

    if (mode == bmHtmlOnly) {
      // Each picture that lacks what its pages need is named, so that the
      // user knows which one to make (or remove) first.
      const std::vector<TMissingPictureInfo> missing = MissingPictureInfo(*gallery);
      std::unique_ptr<TPictureMaker> ownMaker;
      TPictureMaker* maker = options.Pictures;
      if (!missing.empty() && maker == nullptr) maker = (ownMaker = CreatePictureMaker()).get();
      for (const TMissingPictureInfo& m : missing) {
        // A picture whose file is there but cannot be read is not waiting
        // for a run: no run can make it. It is said as a full run says it,
        // with what can be done about it. (A file that is gone may come
        // back, a drive mounted again.)
        const std::string unreadable = m.Filename.empty() || !PathExists(m.Filename)
                                           ? std::string()
                                           : maker->ReadProblem(*gallery->PictureAt(m.Index));
        if (!unreadable.empty()) {
          writeLine(TCallbackObject::ProgressLine(
              "Fehler beim Lesen von",
              m.Filename + ": " + unreadable +
                  "; kein Lauf kann daraus ein Anzeigebild erzeugen. Das Bild aus der Galerie-Datei entfernen "
                  "(oder die Datei durch ein lesbares Bild ersetzen), oder ohne /H erzeugen: ein Lauf ohne /H "
                  "macht die Seiten aller Bilder und meldet dieses als Fehler",
              m.Index, gallery->PictureCount()));
          continue;
        }
        writeLine(TCallbackObject::ProgressLine("Bild-Informationen fehlen",
                                                m.Filename.empty() ? kNoFilenameText : m.Filename + ": " + m.Reason,
                                                m.Index, gallery->PictureCount()));
      }
      if (!missing.empty()) {
        writeLine(StopLine(
            "Die alleinige Erzeugung der HTML-Dateien ist nicht möglich, da hierzu Bild-Informationen fehlen."));
        return kExitStopped;
      }
    }
    const std::string missing = MissingSetting(*gallery);
    if (!missing.empty()) {
      writeLine(StopLine(missing));
      return kExitStopped;
    }

    // Relative paths count from where qrcl runs: run from another folder,
    // a gallery finds nothing, and the user is told where they count from.
    const TInputSurvey inputs = SurveyInputs(*gallery, mode != bmHtmlOnly);
    const std::string hint = RelativePathHint(inputs, fileName);
    if (inputs.NothingFound()) {
      // Nothing could be made: no output folder is made and nothing is
      // written back (the names assigned now would be the only change).
      ReportNothingFound(*gallery, hint, writeLine);
      return kExitWithErrors;
    }

    bool changed = false;
    AssignFileNames(*gallery, changed, false);

    // What a run makes and cannot record is made for nothing: the next "/M"
    // would make it all again. Said before anything is made.
    // (The cheap question first: most definition files can be written.)
    const std::string problem = definition.Refused() ? std::string() : DefinitionWriteProblem(realFile);
    if (!problem.empty() && (changed || RunWouldRecord(*gallery, mode))) {
      writeLine(TCallbackObject::ProgressLine("Fehler",
                                              "Galerie-Datei \"" + fileName + "\" " + problem +
                                                  "; dieser Lauf könnte nicht verzeichnen, was er erzeugt, und "
                                                  "erzeugt darum nichts",
                                              -1, gallery->PictureCount()));
      return kExitStopped;
    }
    // A name taken from the one recorded last (its element removed by hand)
    // is recorded again where the file can be written; where it cannot, the
    // next run takes it from the record as this one did, so that is no
    // reason to stop.
    if (namesFromRecord && problem.empty()) changed = true;

    // A folder that cannot be made or written is reported once, and nothing
    // that would go into it is attempted.
    const std::vector<std::string> folderProblems = PrepareOutputFolders(*gallery, mode != bmHtmlOnly);
    for (const std::string& problem : folderProblems) {
      ++errors;
      writeLine(TCallbackObject::ProgressLine("Fehler", problem, -1, gallery->PictureCount()));
    }
    RemoveLeftoverTemps(*gallery, realFile, runStartNs);

    if (folderProblems.empty()) {
      TCallbackObject printer(*gallery, writeLine);
      bool built = false;
      try {
        built = BuildGallery(
            *gallery, mode,
            [&printer, &options](const std::string& text, const std::string& argument, int32_t index,
                                 TProgressSeverity severity, bool& abort) {
              printer.PrintProgress(text, argument, index, severity, abort);
              if (options.Interrupted != nullptr && options.Interrupted->load()) abort = true;
            },
            options.Pictures, [&definition] { definition.Save(); }, options.Checkpoints, options.Interrupted);
      } catch (...) {
        // The names assigned before the build are recorded too (the build
        // has already recorded what it made).
        if (changed) definition.Save();
        throw;
      }
      errors += printer.ErrorCount;
      changed = changed || built;
      if (options.Interrupted != nullptr && options.Interrupted->load()) {
        ++errors;
        writeLine(TCallbackObject::ProgressLine("Fehler", "Abgebrochen; was bis hierher erzeugt wurde, bleibt erhalten",
                                                -1, gallery->PictureCount()));
      }
    }

    if (!hint.empty()) writeLine(hint);
    if (changed && !definition.Refused()) {
      writeLine("Evtl. geänderte Werte werden zurück geschrieben");
      definition.Save();
    }
  }
  writeLine("");
  writeLine("Fertig.");
  writeLine("");
  return errors > 0 ? kExitWithErrors : kExitDone;
}
