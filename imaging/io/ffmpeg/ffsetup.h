// Process-wide set-up of FFmpeg, done once on first use by whichever part
// of the wrapper needs it: its log stays quiet (failures are reported
// through our own results), and its input devices are registered before a
// capture is opened or devices are listed.
#pragma once

void QuietFFmpegLog();
void RegisterFFmpegDevices();
