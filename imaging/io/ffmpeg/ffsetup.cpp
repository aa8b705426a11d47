#include "imaging/io/ffmpeg/ffsetup.h"

extern "C" {
#include <libavdevice/avdevice.h>
#include <libavutil/log.h>
}

#include <mutex>

void QuietFFmpegLog() {
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

void RegisterFFmpegDevices() {
  static std::once_flag once;
  std::call_once(once, [] {
    QuietFFmpegLog();
    avdevice_register_all();
  });
}
