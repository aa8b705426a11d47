// Starts the image model once for the whole test program, as the program's
// start-up does, and shuts it down at the end.
#include <gtest/gtest.h>

#include "imaging/model/imstartup.h"

namespace {
class ImagingModelEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { StartupImagingModel(); }
  void TearDown() override { ShutdownImagingModel(); }
};

const ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new ImagingModelEnvironment);
}  // namespace
