// Starts the image model and the I/O unit's defaults once for the whole test
// program, as the program's start-up does, and shuts them down at the end.
// The JPEG 2000 and camera raw codecs are handed to the format table first,
// as the I/O unit's start-up does.
#include <gtest/gtest.h>

#include "imaging/io/iodefaults.h"
#include "imaging/iocomponent/wrappers/iooutsideinstall.h"
#include "imaging/model/imstartup.h"

namespace {
class ImagingIOEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    StartupImagingModel();
    InstallOutsideLibraryCodecs();
    StartupIODefaults();
  }
  void TearDown() override {
    ShutdownIODefaults();
    ShutdownImagingModel();
  }
};

const ::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(new ImagingIOEnvironment);
}  // namespace
