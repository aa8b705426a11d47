#include "tests/viewer/viewer_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "imaging/io/tiff/tiffilt.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/startup/imaging_startup.h"
#include "platform/classes.h"
#include "platform/gdi/canvas/graphics.h"
#include "platform/ui/compose.h"

namespace {

class ImagingEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { StartupImaging(); }
  void TearDown() override { ShutdownImaging(); }
};
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new ImagingEnvironment);

}  // namespace

std::string TwoColourPicture(const std::string& folderName) {
  // One folder per test and process: tests run in parallel.
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() /
      ("qrcl-viewer-" + folderName + "-" + (test ? test->name() : "") + "-" + std::to_string(getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  TBitmap picture;
  picture.SetPixelFormat(pf24bit);
  picture.SetSize(120, 80);
  for (int32_t y = 0; y < 80; ++y)
    for (int32_t x = 0; x < 120; ++x) picture.SetPixelColor(x, y, x < 60 ? clRed : clBlue);
  const std::string path = (folder / "two.png").string();
  EXPECT_TRUE(SavePicturePng(picture, path));
  return path;
}

TViewerArgs WindowArgs(std::vector<std::string> files, int32_t w, int32_t h) {
  TViewerArgs args;
  args.Files = std::move(files);
  args.Width = w;
  args.Height = h;
  return args;
}

std::unique_ptr<TViewerForm> OpenViewerForm(Session& session, const std::vector<std::string>& files, int32_t w,
                                            int32_t h) {
  auto form = std::make_unique<TViewerForm>(WindowArgs(files, w, h));
  form->Print = [](const std::string&) {};
  form->Show();
  session.pump();
  EXPECT_TRUE(form->Open());
  session.pump();
  return form;
}

void WritePagesTiff(const std::string& path, int32_t pages) {
  TFileStream out(path, fmCreate);
  TIOParamsVals params;
  ProgressRecord progress{};
  for (int32_t i = 0; i < pages; ++i) {
    TIMBitmap b;
    b.AllocateImage(20 + 10 * i, 16, im24RGB);
    params.SetAllImageIndexes(i);
    ASSERT_EQ(WriteTiff(out, i > 0, &b, progress, params), i + 1);
  }
}

std::string RunCommand(const std::string& command, int& status) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    status = -1;
    return out;
  }
  char buffer[4096];
  size_t n = 0;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  const int raw = pclose(pipe);
  status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return out;
}

std::string ViewerProgram() { return QRCL_VIEWER_EXE; }

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

bool HasTool(const char* tool) {
  int status = 0;
  RunCommand(std::string("command -v ") + tool + " >/dev/null 2>&1", status);
  return status == 0;
}

std::unique_ptr<TViewerForm> ShowViewer(Session& session, const TViewerArgs& args, bool& opened,
                                        std::function<void(const std::string&)> print) {
  auto form = std::make_unique<TViewerForm>(args);
  form->Print = print ? std::move(print) : [](const std::string&) {};
  form->Show();
  session.pump();
  opened = form->Open();
  session.pump();
  return form;
}

ViewerWindow::ViewerWindow(const TViewerArgs& args)
    : form(ShowViewer(session, args, ok, [this](const std::string& text) { printed += text; })) {}
