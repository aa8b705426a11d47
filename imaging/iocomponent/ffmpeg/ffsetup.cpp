#include "imaging/iocomponent/ffmpeg/ffsetup.h"


extern "C" {
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/log.h>
#include <libavutil/macros.h>
}

#include <cerrno>
#include <mutex>
#include <vector>

#include "imaging/iocomponent/ffmpeg/fflibrary.h"
#include "platform/sharedlibrary.h"

namespace {

// The device library's entry points, resolved when it is first needed.
struct TAvDevice {
  void (*RegisterAll)() = nullptr;
  int (*ListInputSources)(const AVInputFormat*, const char*, AVDictionary*, AVDeviceInfoList**) = nullptr;
  void (*FreeListDevices)(AVDeviceInfoList**) = nullptr;
};

// Null when the library or one of its entry points is missing.
const TAvDevice* AvDevice() {
  static const TAvDevice* loaded = [] () -> const TAvDevice* {
    void* library = OpenSharedLibrary("libavdevice.so." AV_STRINGIFY(LIBAVDEVICE_VERSION_MAJOR));
    if (!library) return nullptr;
    static TAvDevice entries;
    if (!ResolveEntry(library, "avdevice_register_all", entries.RegisterAll) ||
        !ResolveEntry(library, "avdevice_list_input_sources", entries.ListInputSources) ||
        !ResolveEntry(library, "avdevice_free_list_devices", entries.FreeListDevices))
      return nullptr;
    return &entries;
  }();
  return loaded;
}

}  // namespace

void QuietFFmpegLog() {
  static std::once_flag once;
  std::call_once(once, [] { FF().av_log_set_level(AV_LOG_QUIET); });
}

bool RegisterFFmpegDevices() {
  static std::once_flag once;
  std::call_once(once, [] {
    QuietFFmpegLog();
    if (const TAvDevice* device = AvDevice()) device->RegisterAll();
  });
  return AvDevice() != nullptr;
}

int ListFFmpegInputSources(const AVInputFormat* Format, AVDeviceInfoList** List) {
  const TAvDevice* device = AvDevice();
  return device ? device->ListInputSources(Format, nullptr, nullptr, List) : AVERROR(ENOSYS);
}

void FreeFFmpegDeviceList(AVDeviceInfoList** List) {
  if (const TAvDevice* device = AvDevice()) device->FreeListDevices(List);
}

int FindStreamInfoOnThisThread(AVFormatContext* Format) {
  std::vector<AVDictionary*> options(Format->nb_streams, nullptr);
  for (AVDictionary*& o : options) FF().av_dict_set(&o, "threads", "1", 0);
  const int rc = FF().avformat_find_stream_info(Format, options.empty() ? nullptr : options.data());
  for (AVDictionary*& o : options) FF().av_dict_free(&o);
  return rc;
}
