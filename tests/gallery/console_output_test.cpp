// A standard output that cannot be written (a pipe whose reader ended, a
// full disk, a closed stream) never ends a run before what was made is
// written back: the run stops as on Ctrl-C, records what it made, and says
// on standard error what happened.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "gallery/GalleryBib.h"
#include "gallery/GalleryFile.h"
#include "gallery_test_support.h"
#include "process_support.h"

#ifndef QRCL_EXE
#error "QRCL_EXE must name the built qrcl program"
#endif

namespace console_output_test {

namespace {

// Where the program's standard output goes.
enum class TOutput { DevFull, Closed, Pipe };

struct TOutcome {
  int ExitCode = -1;  // -1 when the program did not exit by itself
  int Signal = 0;     // the signal that ended it, if one did
  std::string Err;
  std::string ReadFromPipe;
};

class ConsoleOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir / ".settings");
    ResetTestSettings();
    std::filesystem::copy_file(TestSettingsFile(), dir / ".settings/qrcl.ini");
    WritePlainTemplates(dir / "tpl");
  }
  // A gallery of `count` small pictures, none made yet.
  std::string Gallery(int count) {
    std::filesystem::create_directories(dir / "pics");
    std::string data;
    for (int i = 1; i <= count; ++i) {
      const std::string name = "pics/p" + std::to_string(i) + ".jpg";
      WriteRampJpeg(dir / name, 48, 32);
      data += "<image><filename>" + name + "</filename></image>\n";
    }
    const std::string path = dir / "g.gdf";
    WriteWholeFile(path,
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<quillory>\n<head><html-template-index>tpl/index.htm"
                   "</html-template-index><html-template-page>tpl/page.htm</html-template-page><dest-dir>out"
                   "</dest-dir><thumb-width>16</thumb-width><thumb-height>16</thumb-height><img-max-width>32"
                   "</img-max-width><img-max-height>32</img-max-height></head>\n<data>\n" +
                       data + "</data>\n</quillory>\n");
    return path;
  }

  // Runs qrcl on g.gdf with its standard output as `output`. With a pipe,
  // `closeWhen` is asked after each read whether to close the reading end
  // now (the pipe holds one page, so the program cannot run far ahead).
  TOutcome Run(const std::vector<std::string>& args, TOutput output,
               const std::function<bool(const std::string&)>& closeWhen = {}) {
    int fds[2] = {-1, -1};
    if (output == TOutput::Pipe) {
      EXPECT_EQ(pipe2(fds, O_CLOEXEC), 0);
      fcntl(fds[1], F_SETPIPE_SZ, 4096);
    }
    const std::string errFile = dir / ".stderr";
    const pid_t child = fork();
    if (child == 0) {
      if (chdir(dir.Path().c_str()) != 0) _exit(127);
      const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(err, 2);
      if (output == TOutput::DevFull) {
        dup2(open("/dev/full", O_WRONLY), 1);
      } else if (output == TOutput::Closed) {
        close(1);
      } else {
        dup2(fds[1], 1);
      }
      // The program must look after a broken pipe itself.
      signal(SIGPIPE, SIG_DFL);
      setenv("QRCL_INI", (dir / ".settings/qrcl.ini").c_str(), 1);
      setenv("LC_ALL", "C.UTF-8", 1);
      std::vector<char*> argv;
      argv.push_back(const_cast<char*>(QRCL_EXE));
      for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(QRCL_EXE, argv.data());
      _exit(127);
    }
    TOutcome r;
    if (output == TOutput::Pipe) {
      close(fds[1]);
      char buffer[512];
      for (;;) {
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        r.ReadFromPipe.append(buffer, static_cast<size_t>(n));
        if (closeWhen && closeWhen(r.ReadFromPipe)) break;
      }
      close(fds[0]);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status)) r.ExitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) r.Signal = WTERMSIG(status);
    r.Err = ReadWholeFile(errFile);
    std::filesystem::remove(errFile);
    return r;
  }

  // The run ended by itself with exit code 1, said why in one "Fehler"
  // line on standard error (`reason`: the system's reason, or "" for a pipe
  // whose reader ended) and stopped as on Ctrl-C.
  static void ExpectStoppedAndSaid(const TOutcome& r, const std::string& reason) {
    EXPECT_EQ(r.Signal, 0);
    EXPECT_EQ(r.ExitCode, 1) << r.Err;
    const std::string said = reason.empty()
                                 ? "Fehler: Die Ausgabe lässt sich nicht mehr schreiben, ihr Empfänger (etwa tee oder "
                                   "less) hat geendet; qrcl bricht ab wie nach Strg+C"
                                 : "Fehler: Die Ausgabe lässt sich nicht schreiben (" + reason +
                                       "); qrcl bricht ab wie nach Strg+C";
    EXPECT_EQ(r.Err.find(said), 0u) << r.Err;
    EXPECT_NE(r.Err.find("\nFehler: Abgebrochen; was bis hierher erzeugt wurde, bleibt erhalten\n"), std::string::npos)
        << r.Err;
    EXPECT_EQ(r.Err.find("Unerwarteter Fehler"), std::string::npos) << r.Err;
  }

  TempDir dir;
};

// The pictures a definition file records as made, and those on disk.
void MadeAndRecorded(const std::string& gdf, const std::string& outFolder, int& recorded, int& onDisk, int& both) {
  TGallery g;
  ASSERT_TRUE(LoadGallery(g, gdf));
  recorded = onDisk = both = 0;
  for (const TImageNode* p : g.Pictures()) {
    const bool isRecorded = p->LastThumbWidth > 0 && !p->LastThumbFilename.empty();
    const bool exists = !p->DestThumbFilename.empty() && FileExists(outFolder + "/" + p->DestThumbFilename);
    recorded += isRecorded;
    onDisk += exists;
    both += isRecorded && exists;
  }
}

// "qrcl g.gdf | tee log" and Ctrl-C, or "| less" left early: the reader of
// the pipe ends while pictures are being made. The run stops at its next
// step, records every picture it made, and the next "/M" makes only the
// rest.
TEST_F(ConsoleOutput, PipeClosedEarlyStopsTheRunAndRecordsWhatWasMade) {
  constexpr int kCount = 100;
  const std::string gdf = Gallery(kCount);
  const TOutcome r = Run({"g.gdf"}, TOutput::Pipe, [](const std::string& read) {
    return read.find("Erzeuge  [") != std::string::npos;
  });
  ExpectStoppedAndSaid(r, "");
  int recorded = 0, onDisk = 0, both = 0;
  MadeAndRecorded(gdf, dir / "out", recorded, onDisk, both);
  EXPECT_GE(recorded, 1);
  EXPECT_LT(recorded, kCount);
  EXPECT_EQ(onDisk, recorded);
  EXPECT_EQ(both, recorded);
  // No index page: the run stopped in the pictures step.
  EXPECT_FALSE(FileExists(dir / "out/index.htm"));

  const RunResult again = RunQrclProcess(dir, {"g.gdf", "/M"}, ".settings/qrcl.ini", "C.UTF-8");
  EXPECT_EQ(again.exitCode, 0) << again.out;
  const std::regex madeThumb("Erzeuge  \\[\\d+/100\\] thumbnail-");
  const auto made = std::distance(std::sregex_iterator(again.out.begin(), again.out.end(), madeThumb),
                                  std::sregex_iterator());
  EXPECT_EQ(made, kCount - recorded) << again.out;
}

// A full disk behind the output and a closed output: the same stop, the
// reason said as it is (never as a picture's fault), and nothing of the
// console lands in a file the run opens.
TEST_F(ConsoleOutput, FullOrClosedOutputStopsTheRunAndSaysWhy) {
  struct Case {
    TOutput output;
    const char* reason;
  };
  const Case cases[] = {
      {TOutput::DevFull, "Auf dem Gerät ist kein Speicherplatz mehr verfügbar"},
      {TOutput::Closed, "Ungültiger Dateideskriptor"},
  };
  for (const Case& c : cases) {
    const std::string gdf = Gallery(3);
    const TOutcome r = Run({"g.gdf"}, c.output);
    ExpectStoppedAndSaid(r, c.reason);
    // The lines that could not go to the output follow on standard error.
    EXPECT_NE(r.Err.find(kBanner), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find("\nEvtl. geänderte Werte werden zurück geschrieben\n"), std::string::npos) << r.Err;
    // What the run assigned is recorded.
    TGallery g;
    ASSERT_TRUE(LoadGallery(g, gdf));
    for (const TImageNode* p : g.Pictures()) EXPECT_FALSE(p->DestThumbFilename.empty());
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir.Path())) {
      if (!e.is_regular_file() || e.path().extension() == ".jpg") continue;
      EXPECT_EQ(ReadWholeFile(e.path().string()).find("Quillory Command Line"), std::string::npos) << e.path();
    }
    std::filesystem::remove_all(dir / "out");
  }
}

}  // namespace

}  // namespace console_output_test
