// One-way zlib streams: TZCompressionStream deflates what is written to it
// into a base stream, TZDecompressionStream inflates from a base stream what
// is read from it. Both start at the base stream's position at creation and
// put it back there before each block, so other code may move it meanwhile.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "imaging/model/colour/iminflate.h"
#include "platform/classes.h"
#include "platform/codecs/inflate.h"
#include "platform/tobject.h"

class TCustomZStream : public TStream, public TObject {
 public:
  explicit TCustomZStream(TStream& Stream);
  ~TCustomZStream() override = default;
  TCustomZStream(const TCustomZStream&) = delete;
  TCustomZStream& operator=(const TCustomZStream&) = delete;

  // Called after every 64 KiB block moved to or from the base stream.
  std::function<void(TObject* Sender)> OnProgress;

 protected:
  static constexpr int32_t kBufferSize = 65536;
  virtual void FireProgress();
  // Moves the base stream back to the remembered position when others moved it.
  void RestorePosition();

  TStream& base_;
  int64_t position_;
  std::unique_ptr<uint8_t[]> buffer_;
};

class TZCompressionStream final : public TCustomZStream {
 public:
  // Level 0 stores, 1 fastest, 2 zlib's default, 3 best; others raise.
  TZCompressionStream(TStream& Dest, int32_t Level);
  // Finishes the zlib stream (final block and checksum) into the base stream.
  ~TZCompressionStream() override;

  int64_t Write(const void* Buffer, int64_t Count) override;
  // Raises "Invalid ZStream operation!".
  int64_t Read(void* Buffer, int64_t Count) override;
  // Only Seek(0, soCurrent): the uncompressed bytes accepted so far.
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  // The destructor's work, callable earlier so its errors can be seen;
  // later calls do nothing.
  void Finish();

 private:
  struct Deflater;
  std::unique_ptr<Deflater> deflater_;
  bool finished_ = false;
};

class TZDecompressionStream final : public TCustomZStream {
 public:
  explicit TZDecompressionStream(TStream& Source);
  ~TZDecompressionStream() override;

  // Inflates up to Count bytes; fewer when the zlib data or the base stream
  // ends (not an error). After the end of the zlib data the base stream is
  // left right after it. Corrupt data raises EZDecompressionError.
  int64_t Read(void* Buffer, int64_t Count) override;
  // Raises "Invalid ZStream operation!".
  int64_t Write(const void* Buffer, int64_t Count) override;
  // (0, soBeginning) restarts at base position 0; forward moves read and
  // drop; (0, soEnd) reads to the end; anything else raises. Returns the
  // uncompressed bytes delivered so far.
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  int64_t GetSize() override { return -1; }

 private:
  TInflater inflater_;
};
