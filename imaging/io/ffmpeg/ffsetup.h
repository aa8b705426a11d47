// Process-wide set-up of FFmpeg, done once on first use by whichever part
// of the wrapper needs it: its log stays quiet (failures are reported
// through our own results), and its input devices are registered before a
// capture is opened or devices are listed.
#pragma once

struct AVFormatContext;

void QuietFFmpegLog();
// avformat_find_stream_info with the probe's decoders on the caller's
// thread only: on damaged files their worker threads were seen writing into
// memory already freed.
int FindStreamInfoOnThisThread(AVFormatContext* Format);
void RegisterFFmpegDevices();
