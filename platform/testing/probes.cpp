#include "platform/testing/probes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/ui/compose.h"
#include "platform/ui/forms.h"

const TBitmap& surface(TWinControl& control) { return control.Surface(); }

std::unique_ptr<TBitmap> composedImage(TWinControl& window) {
  auto picture = std::make_unique<TBitmap>();
  ComposeWindowImage(window, *picture);
  return picture;
}

bool snapshotPng(const TBitmap& picture, const std::string& path) { return SavePicturePng(picture, path); }

bool snapshotPng(TWinControl& window, const std::string& path) { return snapshotPng(*composedImage(window), path); }

int snapshotShownForms(const std::string& folder, const std::string& prefix) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  int written = 0;
  for (TCustomForm* form : Application().Forms()) {
    if (!form->Showing() || !form->HandleAllocated()) continue;
    const std::string path = (std::filesystem::path(folder) / (prefix + "-" + std::to_string(written) + ".png")).string();
    if (snapshotPng(*form, path)) ++written;
  }
  return written;
}

namespace {

class SnapshotListener : public testing::EmptyTestEventListener {
 public:
  explicit SnapshotListener(std::string folder) : folder_(std::move(folder)) {}
  void OnTestPartResult(const testing::TestPartResult& result) override {
    if (!result.failed()) return;
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    if (!info) return;
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name)
      if (c == '/') c = '_';
    snapshotShownForms(folder_, name);
  }

 private:
  std::string folder_;
};

}  // namespace

void installSnapshotListener() {
  static bool installed = false;
  const char* folder = std::getenv("QRCL_TEST_SNAPSHOTS");
  if (installed || !folder || !*folder) return;
  installed = true;
  testing::UnitTest::GetInstance()->listeners().Append(new SnapshotListener(folder));
}
