#include "imaging/io/ffmpeg/ffsetup.h"

extern "C" {
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/log.h>
}

#include <mutex>
#include <vector>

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

int FindStreamInfoOnThisThread(AVFormatContext* Format) {
  std::vector<AVDictionary*> options(Format->nb_streams, nullptr);
  for (AVDictionary*& o : options) av_dict_set(&o, "threads", "1", 0);
  const int rc = avformat_find_stream_info(Format, options.empty() ? nullptr : options.data());
  for (AVDictionary*& o : options) av_dict_free(&o);
  return rc;
}
