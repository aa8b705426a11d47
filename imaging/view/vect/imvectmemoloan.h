// Lending a memo object's text, format records and per-byte format indexes
// to a text control, for drawing or editing it, and taking them back.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "imaging/view/text/imtextcontrol.h"
#include "imaging/view/vect/imvectrecord.h"

// The data moves, so the record and the control never own it both. The
// return (explicit, or at the end of the scope, also when an exception
// unwinds) moves it back, the control's copy left empty; a second return
// does nothing. The control may have grown or replaced the three fields:
// what it holds at the return is what the record gets.
class TIMVMemoLoan {
 public:
  TIMVMemoLoan(TIMVItemRecord& Record, TIMTextControl& Control) : record_(&Record), control_(&Control) {
    hadText_ = Record.Text != nullptr;
    hadIndexes_ = Record.MemoCharFormats != nullptr;
    Control.TextBuffer = Record.Text ? std::move(*Record.Text) : std::string();
    Record.Text.reset();
    Control.Formats = std::move(Record.MemoFormats);
    Record.MemoFormats.clear();
    Control.CharFormats = Record.MemoCharFormats ? std::move(*Record.MemoCharFormats) : std::vector<int32_t>();
    Record.MemoCharFormats.reset();
  }
  ~TIMVMemoLoan() { Return(); }
  TIMVMemoLoan(const TIMVMemoLoan&) = delete;
  TIMVMemoLoan& operator=(const TIMVMemoLoan&) = delete;

  void Return() noexcept {
    if (!record_) return;
    TIMVItemRecord& r = *record_;
    TIMTextControl& c = *control_;
    // An empty buffer stands for none; a record that had a text keeps an
    // empty one.
    if (hadText_ || !c.TextBuffer.empty()) r.Text = std::make_unique<std::string>(std::move(c.TextBuffer));
    if (hadIndexes_ || !c.CharFormats.empty())
      r.MemoCharFormats = std::make_unique<std::vector<int32_t>>(std::move(c.CharFormats));
    r.MemoFormats = std::move(c.Formats);
    c.TextBuffer.clear();
    c.TextLength = 0;
    c.CharFormats.clear();
    c.Formats.clear();
    record_ = nullptr;
  }

 private:
  TIMVItemRecord* record_;
  TIMTextControl* control_;
  bool hadText_ = false;
  bool hadIndexes_ = false;
};
