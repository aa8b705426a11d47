// The entry guard of every reader: runs the reader's body, turns every
// exception (EIOReadFailure, allocation failure, anything else) into the
// abort byte, and keeps a short error tag of the last failure on this
// thread, which tests assert and diagnostics print. Readers never raise.
//
//   void ReadXyzStream(TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params,
//                      bool ParamsOnly, ProgressRecord& Progress) {
//     GuardReader(Progress, [&] {
//       TIOStreamCursor cur(Stream);
//       ... CheckImageHeader(...); ... ProgressRow(Progress, y); CheckAborting(Progress);
//     });
//   }
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "imaging/model/core/improgress.h"

namespace ioguard_detail {
// Records the failure of the exception being handled (must be called
// inside a catch block): tag, message, abort byte.
void RecordCurrentException(ProgressRecord& Progress);
// A read opens and closes around its body (reads nest: a load reads its
// EXIF block, whose thumbnail is a TIFF read of its own). The outermost one
// starts with no failure and no damage note; one inside another starts
// with no failure but keeps the note the outer read has made so far. A read
// that succeeds leaves no failure behind, so that an inner read that failed
// and was passed over (a thumbnail that is not there) is no failure of the
// picture's load.
void EnterRead() noexcept;
void LeaveRead(bool Succeeded) noexcept;
}  // namespace ioguard_detail

// The same for a read made of several guarded reads, or of a reader that
// has no guard of its own (a load of the I/O component): open for the
// whole read, told at its end whether it succeeded.
class TIOReadScope {
 public:
  TIOReadScope() noexcept { ioguard_detail::EnterRead(); }
  ~TIOReadScope() { ioguard_detail::LeaveRead(succeeded_); }
  TIOReadScope(const TIOReadScope&) = delete;
  TIOReadScope& operator=(const TIOReadScope&) = delete;
  void SetSucceeded(bool Succeeded) noexcept { succeeded_ = Succeeded; }

 private:
  bool succeeded_ = false;
};

// The tag of the last failure caught by a guard on this thread ("" after a
// read that ended without one), and its message.
const std::string& LastIOErrorTag();
const std::string& LastIOErrorMessage();
// The numbers of that failure (EIOReadFailure::Numbers); empty for none.
const std::vector<int64_t>& LastIOErrorNumbers();

// A reader that still makes a picture from damaged data (a strip cut short,
// its rows left blank) says so here; the first note of a read is kept on
// this thread until the next outermost read starts, so that the caller can
// report the picture as damaged rather than as sound.
void NoteDamagedData(const std::string& what);
// The same with a tag and the numbers its wording names, for a caller that
// words the damage itself.
void NoteDamagedData(const std::string& tag, const std::string& what, std::vector<int64_t> numbers = {});
// The note of the last read; "" when its data were sound.
const std::string& LastIODamage();
// Its tag ("" when the note has none) and numbers.
const std::string& LastIODamageTag();
const std::vector<int64_t>& LastIODamageNumbers();

// Runs `body`. True when it returned without an exception and the abort byte
// is clear afterwards. On an exception: abort byte := 1, the tag is kept,
// false.
template <class Body>
bool GuardReader(ProgressRecord& Progress, Body&& body) noexcept {
  TIOReadScope read;
  try {
    std::forward<Body>(body)();
  } catch (...) {
    ioguard_detail::RecordCurrentException(Progress);
    return false;
  }
  const bool ok = Progress.Aborting == nullptr || Progress.Aborting->load() == 0;
  read.SetSucceeded(ok);
  return ok;
}
