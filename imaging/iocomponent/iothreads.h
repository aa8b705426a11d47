// Worker threads of the I/O component: one TIMIOThread per load or save that
// the asynchronous rule sends to the background. The thread runs one task,
// the same operation of its component called again with its arguments (it
// then runs inline, since the caller is now one of the component's workers).
// The component owns its workers: a worker sits in the component's running
// list while its task runs, then moves itself to the finished list, and the
// component joins and frees finished workers on its next start or wait.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/classes.h"
#include "platform/threads.h"

class TImagingIO;

// Which operation shape a worker was started for (the task knows the call;
// the kind names it).
enum TIOCallKind : int32_t {
  ctFileName = 0,
  ctStream = 1,
  ctFileNameFunc = 2,
  ctStreamFunc = 4,
  ctFileNameKind = 5,
  ctStreamKind = 6,
  ctIndex = 8,
  ctFileNameSize = 9,
  ctUrl = 10,
};

class TIMIOThread : public TThread {
 public:
  // Use Start or the Start... functions; the object is created suspended.
  TIMIOThread(TImagingIO& Owner, TIOCallKind CallKind, std::function<void()> Task);

  // Starts a worker that runs Task: the thread is created suspended, joins
  // the owner's running list under its lock and is resumed.
  static void Start(TImagingIO& Owner, TIOCallKind CallKind, std::function<void()> Task);

  // Each starts a worker that makes one call with its arguments. Strings
  // are copied; the stream is borrowed.
  static void StartWithFileName(TImagingIO& Owner, const std::string& FileName,
                                std::function<void(const std::string&)> Method);
  static void StartWithStream(TImagingIO& Owner, TStream& Stream, std::function<void(TStream&)> Method);
  static void StartWithFileNameFunc(TImagingIO& Owner, const std::string& FileName,
                                    std::function<int32_t(const std::string&)> Method);
  static void StartWithStreamFunc(TImagingIO& Owner, TStream& Stream, std::function<int32_t(TStream&)> Method);
  static void StartWithFileNameKind(TImagingIO& Owner, const std::string& FileName, int32_t FileKind,
                                    std::function<void(const std::string&, int32_t)> Method);
  static void StartWithStreamKind(TImagingIO& Owner, TStream& Stream, int32_t FileKind,
                                  std::function<void(TStream&, int32_t)> Method);
  static void StartWithIndex(TImagingIO& Owner, int32_t Index, std::function<void(int32_t)> Method);
  static void StartWithFileNameSize(TImagingIO& Owner, const std::string& FileName, int32_t Width, int32_t Height,
                                    bool WithAlpha,
                                    std::function<void(const std::string&, int32_t, int32_t, bool)> Method);
  static void StartWithUrl(TImagingIO& Owner, const std::string& Url, std::function<void(const std::string&)> Method);

  TImagingIO& OwnerIO;
  const TIOCallKind CallKind;
  // The running thread's id; written by the thread under the owner's list
  // lock before the task starts, and read under that lock.
  uint32_t ThreadId = 0;

 protected:
  void Execute() override;

 private:
  std::function<void()> task_;
};
