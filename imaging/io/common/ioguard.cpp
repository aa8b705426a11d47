#include "imaging/io/common/ioguard.h"

#include <exception>
#include <new>

#include "imaging/io/common/ioerrors.h"
#include "imaging/io/common/ioprogress.h"

namespace {
thread_local std::string lastTag;
thread_local std::string lastMessage;
thread_local std::vector<int64_t> lastNumbers;
thread_local std::string lastDamage;
thread_local std::string lastDamageTag;
thread_local std::vector<int64_t> lastDamageNumbers;
// How many reads are open on this thread.
thread_local int32_t openReads = 0;

void ClearError() noexcept {
  lastTag.clear();
  lastMessage.clear();
  lastNumbers.clear();
}

}  // namespace

namespace ioguard_detail {

void EnterRead() noexcept {
  ClearError();
  if (openReads++ > 0) return;
  lastDamage.clear();
  lastDamageTag.clear();
  lastDamageNumbers.clear();
}

void LeaveRead(bool Succeeded) noexcept {
  if (openReads > 0) --openReads;
  if (Succeeded) ClearError();
}

void RecordCurrentException(ProgressRecord& Progress) {
  SetAborting(Progress);
  // Assigning a short string may itself fail under memory pressure; the
  // abort byte is already set, so the tag is best effort.
  try {
    try {
      throw;
    } catch (const EIOReadFailure& e) {
      lastTag = e.Tag();
      lastMessage = e.Message();
      lastNumbers = e.Numbers();
    } catch (const std::bad_alloc&) {
      lastTag = kIOTagAlloc;
      lastMessage = "out of memory";
    } catch (const std::exception& e) {
      lastTag = kIOTagException;
      lastMessage = e.what();
    } catch (...) {
      lastTag = kIOTagException;
      lastMessage = "unknown exception";
    }
  } catch (...) {
  }
}

}  // namespace ioguard_detail

const std::string& LastIOErrorTag() { return lastTag; }
const std::string& LastIOErrorMessage() { return lastMessage; }
const std::vector<int64_t>& LastIOErrorNumbers() { return lastNumbers; }

void NoteDamagedData(const std::string& what) { NoteDamagedData(std::string(), what); }

void NoteDamagedData(const std::string& tag, const std::string& what, std::vector<int64_t> numbers) {
  if (!lastDamage.empty()) return;
  try {
    lastDamage = what;
    lastDamageTag = tag;
    lastDamageNumbers = std::move(numbers);
  } catch (...) {
  }
}

const std::string& LastIODamage() { return lastDamage; }
const std::string& LastIODamageTag() { return lastDamageTag; }
const std::vector<int64_t>& LastIODamageNumbers() { return lastDamageNumbers; }
