// Process-wide set-up of FFmpeg, done once on first use by whichever part
// of the wrapper needs it: its log stays quiet (failures are reported
// through our own results), and its input devices are registered before a
// capture is opened or devices are listed. FFmpeg's device library is
// loaded then, not linked: it brings some eighty libraries of its own
// (sound servers, FireWire, X) that programs never capturing need not load.
#pragma once

struct AVFormatContext;
struct AVInputFormat;
struct AVDeviceInfoList;

void QuietFFmpegLog();
// avformat_find_stream_info with the probe's decoders on the caller's
// thread only: on damaged files their worker threads were seen writing into
// memory already freed.
int FindStreamInfoOnThisThread(AVFormatContext* Format);
// Loads the device library and registers its input devices; false when it
// cannot be loaded (no capture device is then found).
bool RegisterFFmpegDevices();
// The device library's list of the sources of `Format` and its release;
// negative, or nothing, when the library is not loaded.
int ListFFmpegInputSources(const AVInputFormat* Format, AVDeviceInfoList** List);
void FreeFFmpegDeviceList(AVDeviceInfoList** List);
