#include "imaging/iocomponent/ffmpeg/fflibrary.h"

extern "C" {
#include <libavutil/macros.h>
}

#include <stdexcept>

#include "platform/sharedlibrary.h"

namespace {

// The libraries by the sonames of the headers built against, each after
// those it needs.
const char* const kLibraries[] = {
    "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR),
    "libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR),
    "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR),
    "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR),
};

}  // namespace

const TFFmpeg* LoadFFmpeg() {
  static const TFFmpeg* loaded = []() -> const TFFmpeg* {
    void* libraries[std::size(kLibraries)] = {};
    for (size_t i = 0; i < std::size(kLibraries); ++i) {
      libraries[i] = OpenSharedLibrary(kLibraries[i]);
      if (!libraries[i]) return nullptr;
    }
    // An entry point is looked for in each library in turn.
    auto resolve = [&](const char* name, auto& entry) {
      for (void* library : libraries)
        if (ResolveEntry(library, name, entry)) return true;
      return false;
    };
    static TFFmpeg entries;
#define QRCL_FFMPEG_RESOLVE(name) \
  if (!resolve(#name, entries.name)) return nullptr;
    QRCL_FFMPEG_ENTRIES(QRCL_FFMPEG_RESOLVE)
#undef QRCL_FFMPEG_RESOLVE
    return &entries;
  }();
  return loaded;
}

const TFFmpeg& FF() {
  const TFFmpeg* ff = LoadFFmpeg();
  if (!ff) throw std::runtime_error("FFmpeg's libraries cannot be loaded");
  return *ff;
}
