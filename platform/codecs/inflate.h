// The one zlib inflater of the code base, with one set of end rules for
// every reader that inflates (colour profiles, PNG and PSP data, zlib
// streams, TIFF strips): data asking for a preset dictionary end with an
// error (none is ever given, and asking again would never end), the end of
// the zlib data is the end, output past a cap is an error, and bytes after
// the end are ignored or refused as the caller says.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

enum class TInflateStatus {
  Running,         // stopped for more input or more room
  StreamEnd,       // the zlib data ended, checksum and all
  NeedDictionary,  // the data ask for a preset dictionary
  DataError,       // corrupt data (or zlib short of memory): ZLibCode() says which
  OutputCap,       // the data inflate to more than MaxOutput bytes
  TrailingData,    // bytes follow the end while they are refused
  Truncated,       // the input ended before the end of the zlib data
};

enum class TInflateTrailing {
  Ignore,  // the bytes after the end stay unread (InputLeft() counts them)
  Refuse,  // bytes after the end are an error (TrailingData)
};

struct TInflateOptions {
  // Most bytes the data may inflate to: a small block that claims a huge
  // expansion must not exhaust memory. Exactly this many is allowed.
  int64_t MaxOutput = std::numeric_limits<int64_t>::max();
  TInflateTrailing Trailing = TInflateTrailing::Ignore;
};

class TInflater {
 public:
  explicit TInflater(const TInflateOptions& Options = {});
  ~TInflater();
  TInflater(const TInflater&) = delete;
  TInflater& operator=(const TInflater&) = delete;

  // Hands over more input; the caller keeps it alive until it is used up
  // (InputLeft() == 0) or the inflater is done with it.
  void Input(const void* Data, int64_t Size);
  // Input bytes not yet used; after the end of the data, the bytes after it.
  int64_t InputLeft() const;
  // Inflates into `Room` bytes at `Dest`; `Produced` tells how many came.
  // Running: the input is used up or the room is full; any other status is
  // final and comes back on every later call.
  TInflateStatus Inflate(void* Dest, int64_t Room, int64_t& Produced);
  // The caller has no more input: Running becomes Truncated.
  TInflateStatus Finish();
  TInflateStatus Status() const { return status_; }
  // zlib's result code behind DataError (its own numbers, for its texts).
  int ZLibCode() const { return zlibCode_; }
  int64_t TotalOut() const { return totalOut_; }
  // Starts afresh on new data with the same options.
  void Reset();

 private:
  struct State;
  TInflateStatus Run(uint8_t* dest, int64_t room, int64_t& produced);
  TInflateStatus SetStatus(TInflateStatus status);

  std::unique_ptr<State> z_;
  TInflateOptions options_;
  const uint8_t* input_ = nullptr;
  int64_t inputLeft_ = 0;  // besides what zlib holds
  int64_t totalOut_ = 0;
  int zlibCode_ = 0;
  TInflateStatus status_ = TInflateStatus::Running;
};

// Inflates the whole zlib data of `Size` bytes into `Out` (resized to the
// bytes produced, which it holds also when the status is an error). The
// output starts at `InitialSize` bytes (0: from the input's size) and grows
// as needed up to the cap; StreamEnd is success.
TInflateStatus InflateAll(const void* Data, int64_t Size, std::vector<uint8_t>& Out,
                          const TInflateOptions& Options = {}, int64_t InitialSize = 0, int* ZLibCode = nullptr);
