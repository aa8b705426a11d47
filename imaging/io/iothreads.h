// Worker threads of the I/O component: one TIMIOThread per load or save that
// the asynchronous rule sends to the background. The thread calls the same
// operation of its component again (which then runs inline, since the caller
// is now one of the component's workers), keeps itself in the component's
// thread list while it runs and frees itself at the end.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/classes.h"
#include "platform/threads.h"

class TImagingIO;

// Which stored call a worker makes.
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
  // Use the Start... functions; the object is created suspended.
  TIMIOThread(TImagingIO& Owner, TIOCallKind CallKind);

  // Each starts a worker that makes one call with its arguments: the
  // thread is created suspended, joins the owner's list under its lock and
  // is resumed. Strings are copied; the stream is borrowed.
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
  // lock before the call starts, and read under that lock.
  uint32_t ThreadId = 0;

 protected:
  void Execute() override;

 private:
  static void Launch(TIMIOThread* Thread);

  std::string fileName_;
  TStream* stream_ = nullptr;
  int32_t fileKind_ = 0;
  int32_t index_ = 0;
  int32_t width_ = 0;
  int32_t height_ = 0;
  bool withAlpha_ = false;
  std::function<void(const std::string&)> procFileName_;
  std::function<void(TStream&)> procStream_;
  std::function<int32_t(const std::string&)> funcFileName_;
  std::function<int32_t(TStream&)> funcStream_;
  std::function<void(const std::string&, int32_t)> procFileNameKind_;
  std::function<void(TStream&, int32_t)> procStreamKind_;
  std::function<void(int32_t)> procIndex_;
  std::function<void(const std::string&, int32_t, int32_t, bool)> procFileNameSize_;
};
