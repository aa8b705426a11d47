#include "platform/codecs/inflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace inflate_test {

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Plain(size_t n) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>((i * 7 + i / 13) % 251);
  return b;
}

Bytes Deflate(const Bytes& plain) {
  uLongf size = compressBound(static_cast<uLong>(plain.size()));
  Bytes out(size);
  EXPECT_EQ(compress2(out.data(), &size, plain.data(), static_cast<uLong>(plain.size()), 9), Z_OK);
  out.resize(size);
  return out;
}

Bytes Join(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Feeds the data a few bytes at a time into small rooms, as the stream and
// strip callers do, and gathers the output.
TInflateStatus InflatePiecewise(const Bytes& data, const TInflateOptions& options, Bytes& out, int64_t& left) {
  TInflater inflater(options);
  out.clear();
  size_t at = 0;
  uint8_t room[7];
  for (;;) {
    int64_t got = 0;
    const TInflateStatus s = inflater.Inflate(room, sizeof room, got);
    out.insert(out.end(), room, room + got);
    if (s != TInflateStatus::Running) {
      // What follows the end is trailing data, however it was cut.
      if (s == TInflateStatus::StreamEnd && inflater.InputLeft() == 0 && at < data.size()) {
        inflater.Input(data.data() + at, static_cast<int64_t>(data.size() - at));
        at = data.size();
      }
      break;
    }
    if (got == static_cast<int64_t>(sizeof room)) continue;
    if (at == data.size()) {
      inflater.Finish();
      break;
    }
    const size_t n = std::min<size_t>(5, data.size() - at);
    inflater.Input(data.data() + at, static_cast<int64_t>(n));
    at += n;
  }
  left = inflater.InputLeft() + static_cast<int64_t>(data.size() - at);
  return inflater.Status();
}

// The end rules, each through the whole-buffer call and through piecewise
// feeding, with the options each caller uses.
TEST(Inflate, EndRulesTable) {
  const Bytes plain = Plain(5000);
  const Bytes packed = Deflate(plain);
  const Bytes trailing{0xAB, 0xCD, 0xEF};
  // A header asking for a preset dictionary (FDICT set, check bits valid).
  const Bytes needsDictionary{0x78, 0xBB, 0x00, 0x00, 0x00, 0x01, 0x03, 0x00};
  Bytes corrupt = packed;
  corrupt[4] ^= 0xFF;
  corrupt[5] ^= 0xFF;
  struct Case {
    const char* Name;
    Bytes Data;
    int64_t MaxOutput;
    TInflateTrailing Trailing;
    TInflateStatus Status;
    int64_t Produced;  // -1: any
    int64_t Left;      // input bytes left unread; -1: any
  };
  const int64_t all = static_cast<int64_t>(plain.size());
  const int64_t none = INT64_MAX;
  const Case cases[] = {
      {"whole stream", packed, none, TInflateTrailing::Ignore, TInflateStatus::StreamEnd, all, 0},
      {"stream end exactly at the cap (PSP's plane)", packed, all, TInflateTrailing::Ignore,
       TInflateStatus::StreamEnd, all, 0},
      {"one byte over the cap (profile, PSP)", packed, all - 1, TInflateTrailing::Ignore, TInflateStatus::OutputCap,
       all - 1, -1},
      {"far over the cap", packed, 100, TInflateTrailing::Ignore, TInflateStatus::OutputCap, 100, -1},
      {"trailing bytes ignored and left (zlib stream)", Join(packed, trailing), none, TInflateTrailing::Ignore,
       TInflateStatus::StreamEnd, all, 3},
      {"trailing bytes refused", Join(packed, trailing), none, TInflateTrailing::Refuse,
       TInflateStatus::TrailingData, all, 3},
      {"no trailing bytes, refusal has nothing to refuse", packed, none, TInflateTrailing::Refuse,
       TInflateStatus::StreamEnd, all, 0},
      {"preset dictionary: an error, not a hang", needsDictionary, none, TInflateTrailing::Ignore,
       TInflateStatus::NeedDictionary, 0, -1},
      {"cut before the checksum", Bytes(packed.begin(), packed.end() - 2), none, TInflateTrailing::Ignore,
       TInflateStatus::Truncated, all, 0},
      {"cut in the middle", Bytes(packed.begin(), packed.begin() + packed.size() / 2), none,
       TInflateTrailing::Ignore, TInflateStatus::Truncated, -1, 0},
      {"empty", {}, none, TInflateTrailing::Ignore, TInflateStatus::Truncated, 0, 0},
      {"corrupt", corrupt, none, TInflateTrailing::Ignore, TInflateStatus::DataError, -1, -1},
      {"not zlib at all", Bytes{0x12, 0x34, 0x56}, none, TInflateTrailing::Ignore, TInflateStatus::DataError, 0, -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Name);
    TInflateOptions options;
    options.MaxOutput = k.MaxOutput;
    options.Trailing = k.Trailing;
    Bytes whole;
    int code = 0;
    EXPECT_EQ(InflateAll(k.Data.data(), static_cast<int64_t>(k.Data.size()), whole, options, 0, &code), k.Status);
    if (k.Status == TInflateStatus::DataError) {
      EXPECT_LT(code, 0);
    }
    Bytes pieces;
    int64_t left = 0;
    EXPECT_EQ(InflatePiecewise(k.Data, options, pieces, left), k.Status);
    if (k.Produced >= 0) {
      EXPECT_EQ(static_cast<int64_t>(whole.size()), k.Produced);
      EXPECT_EQ(static_cast<int64_t>(pieces.size()), k.Produced);
    }
    // Whatever came out is the start of the plain data.
    EXPECT_LE(whole.size(), plain.size());
    EXPECT_TRUE(std::equal(whole.begin(), whole.end(), plain.begin()));
    EXPECT_TRUE(std::equal(pieces.begin(), pieces.end(), plain.begin()));
    if (k.Left >= 0) {
      EXPECT_EQ(left, k.Left);
    }
  }
}

// A final status stays: calling again, or feeding more, neither hangs nor
// produces more.
TEST(Inflate, FinalStatusesStay) {
  const Bytes needsDictionary{0x78, 0xBB, 0x00, 0x00, 0x00, 0x01, 0x03, 0x00};
  TInflater inflater;
  inflater.Input(needsDictionary.data(), static_cast<int64_t>(needsDictionary.size()));
  uint8_t out[16];
  int64_t got = 1;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(inflater.Inflate(out, sizeof out, got), TInflateStatus::NeedDictionary);
    EXPECT_EQ(got, 0);
    inflater.Input(needsDictionary.data(), static_cast<int64_t>(needsDictionary.size()));
  }
  // Reset starts afresh on good data.
  const Bytes plain = Plain(10);
  const Bytes packed = Deflate(plain);
  inflater.Reset();
  inflater.Input(packed.data(), static_cast<int64_t>(packed.size()));
  EXPECT_EQ(inflater.Inflate(out, sizeof out, got), TInflateStatus::StreamEnd);
  EXPECT_EQ(Bytes(out, out + got), plain);
  EXPECT_EQ(inflater.TotalOut(), 10);
  // Bytes fed after the end are trailing data when refused.
  TInflateOptions refuse;
  refuse.Trailing = TInflateTrailing::Refuse;
  TInflater strict(refuse);
  strict.Input(packed.data(), static_cast<int64_t>(packed.size()));
  EXPECT_EQ(strict.Inflate(out, sizeof out, got), TInflateStatus::StreamEnd);
  strict.Input(packed.data(), 1);
  EXPECT_EQ(strict.Status(), TInflateStatus::TrailingData);
}

}  // namespace

}  // namespace inflate_test
