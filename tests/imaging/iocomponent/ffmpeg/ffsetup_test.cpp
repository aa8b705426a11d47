// FFmpeg's device library is loaded on first use rather than linked: it
// loads, its devices are registered (the video-for-Linux input among them),
// and the device list answers, whether or not a camera is attached.
#include "imaging/iocomponent/ffmpeg/ffsetup.h"

#include "imaging/iocomponent/ffmpeg/fflibrary.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
}

namespace ffsetup_test {

TEST(FFmpegDevices, TheDeviceLibraryLoadsOnFirstUseAndListsItsInputs) {
  ASSERT_TRUE(RegisterFFmpegDevices());
  EXPECT_TRUE(RegisterFFmpegDevices()) << "a second call registers nothing more and still answers";
  const AVInputFormat* v4l2 = FF().av_find_input_format("v4l2");
  ASSERT_NE(v4l2, nullptr) << "the video-for-Linux input is registered";
  AVDeviceInfoList* list = nullptr;
  const int rc = ListFFmpegInputSources(v4l2, &list);
  // No camera here gives an error or an empty list, never a crash.
  if (rc >= 0) {
    ASSERT_NE(list, nullptr);
    EXPECT_GE(list->nb_devices, 0);
  }
  FreeFFmpegDeviceList(&list);
  EXPECT_EQ(list, nullptr);
}

}  // namespace ffsetup_test
