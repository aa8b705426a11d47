#include "imaging/io/tiff/faxcodec.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>

#include "imaging/io/common/imencode.h"
#include "imaging/model/core/imutils.h"
#include "platform/classes.h"

namespace detail {
namespace {

struct FaxCode {
  uint8_t length;
  uint16_t code;
  int16_t run;
};

// Table index layout per colour: 0..63 terminating codes, 64..90 make-up
// codes for 64..1728, 91..103 the shared extended make-up codes for
// 1792..2560, 104 EOL (run -3), 105..107 the invalid 9..11-bit codes (run
// -1, skipped), 108..127 EOL after 1..20 extra fill zeros (run -3).
constexpr int kCodes = 128;
constexpr int kNoCode = 128;
constexpr int kEndOfData = 127;

constexpr uint16_t kWhiteTerm[64][2] = {
    {0x35, 8}, {0x07, 6}, {0x07, 4}, {0x08, 4}, {0x0B, 4}, {0x0C, 4}, {0x0E, 4}, {0x0F, 4}, {0x13, 5}, {0x14, 5},
    {0x07, 5}, {0x08, 5}, {0x08, 6}, {0x03, 6}, {0x34, 6}, {0x35, 6}, {0x2A, 6}, {0x2B, 6}, {0x27, 7}, {0x0C, 7},
    {0x08, 7}, {0x17, 7}, {0x03, 7}, {0x04, 7}, {0x28, 7}, {0x2B, 7}, {0x13, 7}, {0x24, 7}, {0x18, 7}, {0x02, 8},
    {0x03, 8}, {0x1A, 8}, {0x1B, 8}, {0x12, 8}, {0x13, 8}, {0x14, 8}, {0x15, 8}, {0x16, 8}, {0x17, 8}, {0x28, 8},
    {0x29, 8}, {0x2A, 8}, {0x2B, 8}, {0x2C, 8}, {0x2D, 8}, {0x04, 8}, {0x05, 8}, {0x0A, 8}, {0x0B, 8}, {0x52, 8},
    {0x53, 8}, {0x54, 8}, {0x55, 8}, {0x24, 8}, {0x25, 8}, {0x58, 8}, {0x59, 8}, {0x5A, 8}, {0x5B, 8}, {0x4A, 8},
    {0x4B, 8}, {0x32, 8}, {0x33, 8}, {0x34, 8}};
constexpr uint16_t kWhiteMakeUp[27][2] = {
    {0x1B, 5}, {0x12, 5}, {0x17, 6}, {0x37, 7}, {0x36, 8}, {0x37, 8}, {0x64, 8}, {0x65, 8}, {0x68, 8},
    {0x67, 8}, {0xCC, 9}, {0xCD, 9}, {0xD2, 9}, {0xD3, 9}, {0xD4, 9}, {0xD5, 9}, {0xD6, 9}, {0xD7, 9},
    {0xD8, 9}, {0xD9, 9}, {0xDA, 9}, {0xDB, 9}, {0x98, 9}, {0x99, 9}, {0x9A, 9}, {0x18, 6}, {0x9B, 9}};
constexpr uint16_t kBlackTerm[64][2] = {
    {0x37, 10}, {0x02, 3},  {0x03, 2},  {0x02, 2},  {0x03, 3},  {0x03, 4},  {0x02, 4},  {0x03, 5},  {0x05, 6},
    {0x04, 6},  {0x04, 7},  {0x05, 7},  {0x07, 7},  {0x04, 8},  {0x07, 8},  {0x18, 9},  {0x17, 10}, {0x18, 10},
    {0x08, 10}, {0x67, 11}, {0x68, 11}, {0x6C, 11}, {0x37, 11}, {0x28, 11}, {0x17, 11}, {0x18, 11}, {0xCA, 12},
    {0xCB, 12}, {0xCC, 12}, {0xCD, 12}, {0x68, 12}, {0x69, 12}, {0x6A, 12}, {0x6B, 12}, {0xD2, 12}, {0xD3, 12},
    {0xD4, 12}, {0xD5, 12}, {0xD6, 12}, {0xD7, 12}, {0x6C, 12}, {0x6D, 12}, {0xDA, 12}, {0xDB, 12}, {0x54, 12},
    {0x55, 12}, {0x56, 12}, {0x57, 12}, {0x64, 12}, {0x65, 12}, {0x52, 12}, {0x53, 12}, {0x24, 12}, {0x37, 12},
    {0x38, 12}, {0x27, 12}, {0x28, 12}, {0x58, 12}, {0x59, 12}, {0x2B, 12}, {0x2C, 12}, {0x5A, 12}, {0x66, 12},
    {0x67, 12}};
constexpr uint16_t kBlackMakeUp[27][2] = {
    {0x0F, 10}, {0xC8, 12}, {0xC9, 12}, {0x5B, 12}, {0x33, 12}, {0x34, 12}, {0x35, 12}, {0x6C, 13}, {0x6D, 13},
    {0x4A, 13}, {0x4B, 13}, {0x4C, 13}, {0x4D, 13}, {0x72, 13}, {0x73, 13}, {0x74, 13}, {0x75, 13}, {0x76, 13},
    {0x77, 13}, {0x52, 13}, {0x53, 13}, {0x54, 13}, {0x55, 13}, {0x5A, 13}, {0x5B, 13}, {0x64, 13}, {0x65, 13}};
constexpr uint16_t kExtMakeUp[13][2] = {{0x08, 11}, {0x0C, 11}, {0x0D, 11}, {0x12, 12}, {0x13, 12},
                                        {0x14, 12}, {0x15, 12}, {0x16, 12}, {0x17, 12}, {0x1C, 12},
                                        {0x1D, 12}, {0x1E, 12}, {0x1F, 12}};

struct CodeTable {
  FaxCode codes[2][kCodes];  // [0] white, [1] black
  // Trees as flat node arrays: value (table index at a leaf, kNoCode inside)
  // and the child of each bit value (0 = none).
  struct Node {
    uint16_t value = kNoCode;
    uint16_t child[2] = {0, 0};
  };
  std::vector<Node> trees[2];
  // The first eight bits of a code at once: a leaf reached within them
  // (Leaf set, Depth its length), the inner node reached after all eight,
  // or no code at all (Node 0, Leaf unset).
  struct Start {
    uint16_t Node = 0;
    uint16_t Value = kNoCode;
    uint8_t Depth = 0;
    bool Leaf = false;
  };
  Start starts[2][256];
  // The code the first 13 bits start (every code but the long EOLs fits):
  // its table index, kNoCode when none does, kLongCode when it is longer.
  uint8_t direct[2][1 << 13];
};

constexpr uint8_t kLongCode = 255;

void FillCodes(FaxCode* c, const uint16_t (*term)[2], const uint16_t (*makeUp)[2]) {
  for (int i = 0; i < 64; ++i) c[i] = {static_cast<uint8_t>(term[i][1]), term[i][0], static_cast<int16_t>(i)};
  for (int i = 0; i < 27; ++i)
    c[64 + i] = {static_cast<uint8_t>(makeUp[i][1]), makeUp[i][0], static_cast<int16_t>(64 * (i + 1))};
  for (int i = 0; i < 13; ++i)
    c[91 + i] = {static_cast<uint8_t>(kExtMakeUp[i][1]), kExtMakeUp[i][0], static_cast<int16_t>(1792 + 64 * i)};
  c[104] = {12, 1, -3};
  c[105] = {9, 1, -1};
  c[106] = {10, 1, -1};
  c[107] = {11, 1, -1};
  // Longer EOLs (13..32 bits) only exist in the tree; their code is 1.
  for (int i = 108; i < kCodes; ++i) c[i] = {static_cast<uint8_t>(13 + (i - 108)), 1, -3};
}

void AddTreeCode(std::vector<CodeTable::Node>& tree, uint32_t code, int length, int index) {
  uint16_t node = 0;
  for (int b = length - 1; b >= 0; --b) {
    const int bit = (code >> b) & 1;
    if (tree[node].child[bit] == 0) {
      tree.emplace_back();
      tree[node].child[bit] = static_cast<uint16_t>(tree.size() - 1);
    }
    node = tree[node].child[bit];
  }
  tree[node].value = static_cast<uint16_t>(index);
}

const CodeTable& Tables() {
  static const CodeTable table = [] {
    CodeTable t;
    FillCodes(t.codes[0], kWhiteTerm, kWhiteMakeUp);
    FillCodes(t.codes[1], kBlackTerm, kBlackMakeUp);
    for (int colour = 0; colour < 2; ++colour) {
      t.trees[colour].emplace_back();
      for (int i = 0; i < kCodes; ++i) AddTreeCode(t.trees[colour], t.codes[colour][i].code, t.codes[colour][i].length, i);
      for (int v = 0; v < 256; ++v) {
        CodeTable::Start& st = t.starts[colour][v];
        uint16_t node = 0;
        for (int b = 7; b >= 0; --b) {
          node = t.trees[colour][node].child[(v >> b) & 1];
          if (node == 0) break;
          if (t.trees[colour][node].value != kNoCode) {
            st.Leaf = true;
            st.Value = t.trees[colour][node].value;
            st.Depth = static_cast<uint8_t>(8 - b);
            break;
          }
        }
        st.Node = node;
      }
      for (uint32_t v = 0; v < (1u << 13); ++v) {
        uint16_t node = 0;
        uint8_t found = kLongCode;
        for (int b = 12; b >= 0; --b) {
          node = t.trees[colour][node].child[(v >> b) & 1];
          if (node == 0) {
            found = kNoCode;
            break;
          }
          if (t.trees[colour][node].value != kNoCode) {
            found = static_cast<uint8_t>(t.trees[colour][node].value);
            break;
          }
        }
        t.direct[colour][v] = found;
      }
    }
    return t;
  }();
  return table;
}

// ---- Bit reading ----

// Every byte of w with its bits in reverse order.
inline uint64_t ReverseBitsInBytes(uint64_t w) {
  w = ((w >> 1) & 0x5555555555555555ull) | ((w & 0x5555555555555555ull) << 1);
  w = ((w >> 2) & 0x3333333333333333ull) | ((w & 0x3333333333333333ull) << 2);
  return ((w >> 4) & 0x0F0F0F0F0F0F0F0Full) | ((w & 0x0F0F0F0F0F0F0F0Full) << 4);
}

// Eight bytes at p, the first in the top byte.
inline uint64_t LoadBigEndian64(const uint8_t* p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  return __builtin_bswap64(w);
}

// The next 32 bits from BitPos, first bit in bit 31; bytes past Length are 0.
inline uint32_t FetchBits32(const uint8_t* data, int64_t length, int64_t bitPos, int32_t fillOrder) {
  const int64_t byte = bitPos >> 3;
  if (byte >= 0 && byte + 8 <= length) {
    // Inside the data: one load.
    uint64_t w = LoadBigEndian64(data + byte);
    if (fillOrder == 2) w = ReverseBitsInBytes(w);
    return static_cast<uint32_t>((w << (bitPos & 7)) >> 32);
  }
  uint8_t b[5] = {0, 0, 0, 0, 0};
  for (int i = 0; i < 5; ++i) {
    if (byte + i < length && byte + i >= 0) {
      b[i] = data[byte + i];
      if (fillOrder == 2) ReverseBits8(b[i]);
    }
  }
  const uint64_t window = (uint64_t{b[0]} << 32) | (uint64_t{b[1]} << 24) | (uint64_t{b[2]} << 16) |
                          (uint64_t{b[3]} << 8) | b[4];
  return static_cast<uint32_t>(window >> (8 - (bitPos & 7)));
}

// The run code (table index) that starts the 32 bits `bits`; kNoCode when
// none does.
inline int RunCodeOf(uint32_t bits, const CodeTable& table, int colour) {
  const uint8_t direct = table.direct[colour][bits >> 19];
  if (direct != kLongCode) return direct;
  const CodeTable::Start& st = table.starts[colour][bits >> 24];
  if (st.Leaf) return st.Value;
  if (st.Node == 0) return kNoCode;
  const auto& tree = table.trees[colour];
  uint16_t node = st.Node;
  for (int i = 23; i >= 0; --i) {
    node = tree[node].child[(bits >> i) & 1];
    if (node == 0) return kNoCode;
    if (tree[node].value != kNoCode) return tree[node].value;
  }
  return kNoCode;
}

inline int DecodeRunCode(const uint8_t* data, int64_t length, int64_t bitPos, int32_t fillOrder, int colour) {
  if ((bitPos >> 3) >= length) return kEndOfData;
  return RunCodeOf(FetchBits32(data, length, bitPos, fillOrder), Tables(), colour);
}

// Eight bytes from `byte` on, the first in the top byte, in the order of
// FillOrder 1; bytes outside the data read as zeros.
inline uint64_t LoadWindow(const uint8_t* data, int64_t length, int64_t byte, int32_t fillOrder) {
  uint64_t w = 0;
  if (byte >= 0 && byte + 8 <= length) {
    w = LoadBigEndian64(data + byte);
  } else {
    for (int i = 0; i < 8; ++i)
      if (byte + i < length && byte + i >= 0) w |= uint64_t{data[byte + i]} << (56 - 8 * i);
  }
  return fillOrder == 2 ? ReverseBitsInBytes(w) : w;
}

// FetchBits32 over one strip with the next eight bytes kept in a register:
// memory is read again only when the position leaves them.
class BitCursor {
 public:
  BitCursor(const uint8_t* data, int64_t length, int32_t fillOrder)
      : data_(data), length_(length), fillOrder_(fillOrder) {}
  uint32_t Peek32(int64_t bitPos) {
    if (static_cast<uint64_t>(bitPos - base_) > 32) Reload(bitPos);
    return static_cast<uint32_t>((word_ << (bitPos - base_)) >> 32);
  }
  int64_t Length() const { return length_; }

 private:
  void Reload(int64_t bitPos) {
    base_ = (bitPos >> 3) * 8;
    word_ = LoadWindow(data_, length_, bitPos >> 3, fillOrder_);
  }

  const uint8_t* data_;
  int64_t length_;
  int32_t fillOrder_;
  int64_t base_ = INT64_MIN / 2;  // bit position of word_'s top bit
  uint64_t word_ = 0;
};

// Mode codes: pass, horizontal, the seven vertical offsets, the two
// extensions and EOL; index 0 is twelve zero bits.
constexpr struct {
  uint16_t code;
  uint8_t length;
} kModes[13] = {{0x000, 12}, {0x1, 4},  {0x1, 3}, {0x02, 7}, {0x02, 6},   {0x2, 3},  {0x1, 1},
                {0x3, 3},    {0x03, 6}, {0x03, 7}, {0x0F, 10}, {0x0F, 12}, {0x001, 12}};
enum { kModeZeros = 0, kModePass = 1, kModeHorizontal = 2, kModeExt2D = 10, kModeExt1D = 11, kModeEol = 12 };

// What the first seven bits say when they do not begin with six zeros: the
// mode whose code they start, its length and, for the vertical modes, a1
// less b1. Every code that does not begin with six zeros is at most seven
// bits long.
struct ShortMode {
  uint8_t mode;
  uint8_t length;
  int8_t offset;
};
constexpr std::array<ShortMode, 128> kShortModes = [] {
  std::array<ShortMode, 128> t{};
  for (uint32_t v = 2; v < 128; ++v)
    for (int m = 1; m <= 9; ++m)
      if ((v >> (7 - kModes[m].length)) == kModes[m].code) {
        t[v] = {static_cast<uint8_t>(m), kModes[m].length, static_cast<int8_t>(m >= 3 ? m - 6 : 0)};
        break;
      }
  return t;
}();

// The same packed in one word for the modes the main decoding loop takes:
// the vertical modes (a1 = b1 + offset, the colour flips), pass (a0 = b2)
// and horizontal. Bits 0-7 the length (0 for every other code, which sets
// bit 8), bit 9 the flip, bits 10-11 the change list step (0 for b1, 1 for
// b2), bits 12-15 the mode, bits 16-31 the offset.
constexpr uint32_t kOtherMode = 1u << 8;
constexpr std::array<uint32_t, 128> kMoveModes = [] {
  std::array<uint32_t, 128> t{};
  for (size_t v = 0; v < 128; ++v) {
    const ShortMode& m = kShortModes[v];
    const bool vertical = m.mode >= 3 && m.mode <= 9;
    if (vertical || m.mode == kModePass)
      t[v] = m.length | (vertical ? 1u << 9 : 1u << 10) | (uint32_t{m.mode} << 12) |
             (static_cast<uint32_t>(static_cast<uint16_t>(m.offset)) << 16);
    else if (m.mode == kModeHorizontal)
      t[v] = m.length | (uint32_t{m.mode} << 12);
    else
      t[v] = kOtherMode;
  }
  return t;
}();

// Two modes at once from the first ten bits: kMoveModes of the first in the
// low half and, when the first is vertical or pass and the next mode's code
// ends within the ten bits as well, kMoveModes of that one in the high half
// (0 otherwise; the mode after horizontal is after its runs).
constexpr std::array<uint64_t, 1024> kModePairs = [] {
  std::array<uint64_t, 1024> t{};
  for (uint32_t v = 0; v < 1024; ++v) {
    const uint32_t first = kMoveModes[v >> 3];
    uint64_t entry = first;
    const uint32_t length = first & 0xFF;
    const uint32_t mode = (first >> 12) & 15;
    if ((first & kOtherMode) == 0 && mode != kModeHorizontal) {
      const uint32_t second = kMoveModes[((v << length) & 1023) >> 3];
      if ((second & kOtherMode) == 0 && length + (second & 0xFF) <= 10) entry |= uint64_t{second} << 32;
    }
    t[v] = entry;
  }
  return t;
}();

// The mode whose code starts `bits`, and its length; bits that start no
// mode read as twelve zeros.
int DecodeModeCode(uint32_t bits, int& length) {
  const uint32_t top = bits >> 25;
  if (top >= 2) {
    length = kShortModes[top].length;
    return kShortModes[top].mode;
  }
  for (int m = 0; m < 13; ++m) {
    if ((bits >> (32 - kModes[m].length)) == kModes[m].code) {
      length = kModes[m].length;
      return m;
    }
  }
  length = 12;
  return 0;
}

// Keeps the first fault a row met.
inline void NoteFaxDamage(TFaxDamage* damage, TFaxDamage what) {
  if (damage != nullptr && *damage == TFaxDamage::None) *damage = what;
}

// ---- Row bits ----

inline bool PixelSet(const uint8_t* row, int64_t x) { return (row[x >> 3] >> (7 - (x & 7))) & 1; }

// Clears [from, to) of a row, clipped to [0, width).
inline __attribute__((always_inline)) void ClearBitRange(uint8_t* row, int64_t from, int64_t to, int32_t width) {
  from = std::max<int64_t>(from, 0);
  to = std::min<int64_t>(to, width);
  if (from >= to) return;
  const int64_t first = from >> 3;
  const int64_t last = (to - 1) >> 3;
  const uint8_t head = static_cast<uint8_t>(0xFF >> (from & 7));              // bits from `from` on
  const uint8_t tail = static_cast<uint8_t>(0xFF << (7 - ((to - 1) & 7)));   // bits up to `to` - 1
  if (first == last) {
    row[first] = static_cast<uint8_t>(row[first] & ~(head & tail));
    return;
  }
  row[first] = static_cast<uint8_t>(row[first] & ~head);
  if (last > first + 1) std::memset(row + first + 1, 0, static_cast<size_t>(last - first - 1));
  row[last] = static_cast<uint8_t>(row[last] & ~tail);
}

// First position at or after `start` whose pixel differs from `bit`; width
// when there is none. Reads only the row's Ceil(width / 8) bytes, eight at a
// time where it can.
int64_t FindDiff(const uint8_t* row, int64_t start, int32_t width, bool bit) {
  const int64_t x = std::max<int64_t>(start, 0);
  if (x >= width) return width;
  const uint64_t flip = bit ? ~uint64_t{0} : 0;
  const int64_t rowBytes = (int64_t{width} + 7) >> 3;
  int64_t byte = x >> 3;
  // Bits that differ from `bit`, from x to the end of its byte.
  const uint32_t head = static_cast<uint8_t>((row[byte] ^ flip) & (0xFFu >> (x & 7)));
  if (head != 0) return std::min<int64_t>(byte * 8 + (__builtin_clz(head) - 24), width);
  ++byte;
  for (; byte + 8 <= rowBytes; byte += 8) {
    const uint64_t w = LoadBigEndian64(row + byte) ^ flip;
    if (w != 0) return std::min<int64_t>(byte * 8 + __builtin_clzll(w), width);
  }
  for (; byte < rowBytes; ++byte) {
    const uint32_t d = static_cast<uint8_t>(row[byte] ^ flip);
    if (d != 0) return std::min<int64_t>(byte * 8 + (__builtin_clz(d) - 24), width);
  }
  return width;
}

constexpr int64_t kClosingChanges = 8;

// The set bits of w (without relying on a population count instruction).
inline int BitCount(uint64_t w) {
  w -= (w >> 1) & 0x5555555555555555ull;
  w = (w & 0x3333333333333333ull) + ((w >> 2) & 0x3333333333333333ull);
  w = (w + (w >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  return static_cast<int>((w * 0x0101010101010101ull) >> 56);
}

// The changing elements of a row of Width pixels (1 = white, a white pixel
// assumed before the row): the positions whose colour differs from the one
// before, in order, so that even indexes turn to black and odd ones to
// white. They start at out[1]: out[0] is -1, a change before every
// position, and kClosingChanges entries of Width follow them. Returns
// their count. `out` grows as they come (a row's count, not its width).
int64_t RowChanges(const uint8_t* row, int32_t width, std::vector<int32_t>& out) {
  const int64_t w = std::max(width, 0);
  const int64_t rowBytes = (w + 7) >> 3;
  // n counts from the entry before the first change.
  int64_t n = 1;
  if (out.empty()) out.resize(64);
  out[0] = -1;
  uint64_t prev = 1;  // the pixel before the word, as bit 0 (white before the row)
  for (int64_t byte = 0; byte < rowBytes; byte += 8) {
    // Eight bytes with pixel i of the word in bit i.
    uint64_t bits = 0;
    if (byte + 8 <= rowBytes) {
      std::memcpy(&bits, row + byte, 8);
      bits = ReverseBitsInBytes(bits);
    } else {
      for (int64_t i = 0; byte + i < rowBytes; ++i) bits |= uint64_t{row[byte + i]} << (8 * i);
      bits = ReverseBitsInBytes(bits);
    }
    // A set bit where a pixel differs from the one before it.
    uint64_t t = bits ^ ((bits << 1) | prev);
    prev = bits >> 63;
    if (t == 0) continue;
    // Up to 64 more (and up to 7 spare writes after them); the closing
    // entries after them.
    if (static_cast<int64_t>(out.size()) < n + 72 + kClosingChanges) {
      out.resize(std::max<size_t>(out.size() * 2, static_cast<size_t>(n + 72 + kClosingChanges)));
    }
    int32_t* c = out.data();
    const int64_t base = byte * 8;
    if (base + 64 <= w) {
      // Eight at a time without a branch on each: the writes past the
      // count are overwritten later.
      const int count = BitCount(t);
      int32_t* to = c + n;
      for (int i = 0; i < count; i += 8, to += 8) {
        for (int k = 0; k < 8; ++k) {
          // The top bit only keeps the count defined once t is empty.
          to[k] = static_cast<int32_t>(base + __builtin_ctzll(t | (uint64_t{1} << 63)));
          t &= t - 1;
        }
      }
      n += count;
    } else {
      // The last word: the padding bits after the row do not count.
      do {
        const int64_t x = base + __builtin_ctzll(t);
        if (x >= w) break;
        c[n++] = static_cast<int32_t>(x);
        t &= t - 1;
      } while (t != 0);
    }
  }
  if (static_cast<int64_t>(out.size()) < n + kClosingChanges) out.resize(static_cast<size_t>(n + kClosingChanges));
  for (int64_t i = n; i < n + kClosingChanges; ++i) out[static_cast<size_t>(i)] = static_cast<int32_t>(w);
  return n - 1;
}

// ---- Bit writing ----

class BitWriter {
 public:
  BitWriter(int32_t fillOrder, int32_t pendingBits, uint8_t pendingByte) : fillOrder_(fillOrder) {
    bytes_.reserve(256);
    if (pendingBits > 0) {
      uint8_t b = pendingByte;
      if (fillOrder_ == 2) ReverseBits8(b);
      acc_ = b >> (8 - pendingBits);
      accBits_ = pendingBits;
    }
  }
  // The low `count` (at most 24) bits of code, first the highest.
  void Put(uint32_t code, int count) {
    acc_ = (acc_ << count) | (code & ((uint32_t{1} << count) - 1));
    accBits_ += count;
    while (accBits_ >= 8) {
      accBits_ -= 8;
      Emit(static_cast<uint8_t>(acc_ >> accBits_));
    }
  }
  void PutRun(int64_t run, int colour) {
    const FaxCode* codes = Tables().codes[colour];
    while (run >= 64) {
      const int64_t part = std::min<int64_t>(run, 2560) / 64 * 64;
      const int index = part <= 1728 ? 63 + static_cast<int>(part / 64) : 91 + static_cast<int>((part - 1792) / 64);
      Put(codes[index].code, codes[index].length);
      run -= part;
    }
    Put(codes[run].code, codes[run].length);
  }
  void PutMode(int mode) { Put(kModes[mode].code, kModes[mode].length); }
  // Writes the whole bytes; the partial one stays pending (or is written
  // padded with zero bits when `pad`).
  void Flush(TStream& stream, uint8_t& aborting, TFaxEncoderState* state, bool pad) {
    uint8_t partial = 0;
    if (accBits_ > 0) {
      partial = static_cast<uint8_t>(acc_ << (8 - accBits_));
      if (fillOrder_ == 2) ReverseBits8(partial);
    }
    int rest = accBits_;
    if (pad && rest > 0) {
      bytes_.push_back(partial);
      rest = 0;
    }
    if (!bytes_.empty()) WriteWithErrorFlag(stream, aborting, bytes_.data(), static_cast<int32_t>(bytes_.size()));
    if (state != nullptr) {
      state->PendingBits = rest;
      state->PendingByte = rest > 0 ? partial : 0;
    }
  }

 private:
  void Emit(uint8_t b) {
    if (fillOrder_ == 2) ReverseBits8(b);
    bytes_.push_back(b);
  }

  int32_t fillOrder_;
  std::vector<uint8_t> bytes_;
  uint64_t acc_ = 0;  // bits not yet in bytes_, the last in bit 0
  int accBits_ = 0;
};

// Runs of a row whose ink bit is 1, white first.
void EncodeRuns1D(BitWriter& w, const uint8_t* row, int32_t width) {
  int64_t x = 0;
  int colour = 0;
  while (x < width) {
    const int64_t end = FindDiff(row, x, width, colour == 1);
    w.PutRun(end - x, colour);
    x = end;
    colour ^= 1;
  }
  if (width == 0) w.PutRun(0, 0);
}

void EncodeRow2D(BitWriter& w, const uint8_t* row, const uint8_t* ref, int32_t width) {
  int64_t a0 = 0;
  int64_t a1 = width > 0 && PixelSet(row, 0) ? 0 : FindDiff(row, 0, width, false);
  int64_t b1 = width > 0 && PixelSet(ref, 0) ? 0 : FindDiff(ref, 0, width, false);
  for (;;) {
    const int64_t b2 = b1 < width ? FindDiff(ref, b1, width, PixelSet(ref, b1)) : width;
    if (b2 < a1) {
      w.PutMode(kModePass);
      a0 = b2;
    } else {
      const int64_t d = b1 - a1;
      if (d >= -3 && d <= 3) {
        w.PutMode(static_cast<int>(6 - d));
        a0 = a1;
      } else {
        const int64_t a2 = a1 < width ? FindDiff(row, a1, width, PixelSet(row, a1)) : width;
        w.PutMode(kModeHorizontal);
        if (a0 + a1 == 0 || !PixelSet(row, a0)) {
          w.PutRun(a1 - a0, 0);
          w.PutRun(a2 - a1, 1);
        } else {
          w.PutRun(a1 - a0, 1);
          w.PutRun(a2 - a1, 0);
        }
        a0 = a2;
      }
    }
    if (a0 >= width) break;
    const bool c = PixelSet(row, a0);
    a1 = FindDiff(row, a0, width, c);
    b1 = FindDiff(ref, a0, width, !c);
    b1 = FindDiff(ref, b1, width, c);
  }
}

size_t RowBytes(int32_t width) { return static_cast<size_t>((std::max(width, 0) + 7) / 8); }

}  // namespace
}  // namespace detail

using namespace detail;

void BuildCodeTrees() { (void)Tables(); }

int64_t DecodeRow1D(uint8_t* Row, const uint8_t* Data, int64_t Length, int32_t FillOrder, int64_t BitPos,
                    int32_t Width, TFaxDamage* Damage) {
  std::memset(Row, 0xFF, RowBytes(Width));
  const CodeTable& t = Tables();
  int64_t column = 0;
  int colour = 0;
  int64_t start = BitPos;
  bool makeUp = false;
  bool eolRead = false;
  while (column < Width || makeUp) {
    const int e = DecodeRunCode(Data, Length, BitPos, FillOrder, colour);
    if (e == kNoCode) {
      // Thirty-two zero bits are fill before an EOL; anything else that
      // starts no code is damage.
      if (FetchBits32(Data, Length, BitPos, FillOrder) != 0) NoteFaxDamage(Damage, TFaxDamage::BadCode);
      ++BitPos;
      ++start;
      continue;
    }
    const FaxCode& code = t.codes[colour][e];
    if (code.run == -3) {
      // The end of the data ends the row whatever was read; an EOL before
      // the first code of the row is only a row start.
      if (e == kEndOfData && (BitPos >> 3) >= Length) {
        NoteFaxDamage(Damage, TFaxDamage::DataEnd);
        if (colour == 1) ClearBitRange(Row, column, Width, Width);
        return BitPos;
      }
      BitPos += code.length;
      if (BitPos - code.length == start) {
        // A second EOL before the row's first code: a row of no pixels.
        if (eolRead) NoteFaxDamage(Damage, TFaxDamage::BadCode);
        eolRead = true;
        start = BitPos;
        continue;
      }
      // An EOL inside the row: its codes came out short.
      NoteFaxDamage(Damage, TFaxDamage::BadCode);
      if (colour == 1) ClearBitRange(Row, column, Width, Width);
      return BitPos;
    }
    if (code.run == -1) NoteFaxDamage(Damage, TFaxDamage::BadCode);
    if (code.run > 0 && colour == 1) ClearBitRange(Row, column, column + code.run, Width);
    if (code.run > 0) column += code.run;
    if (column > Width) NoteFaxDamage(Damage, TFaxDamage::BadCode);  // runs past the row
    BitPos += code.length;
    makeUp = e > 63;
    if (e < 64) colour ^= 1;
  }
  return BitPos;
}

bool FaxEolAt(const uint8_t* Data, int64_t Length, int32_t FillOrder, int64_t BitPos) {
  int64_t zeros = 0;
  for (int64_t at = std::max<int64_t>(BitPos, 0); (at >> 3) < Length; at += 32, zeros += 32) {
    const uint32_t bits = FetchBits32(Data, Length, at, FillOrder);
    if (bits != 0) return zeros + __builtin_clz(bits) >= 11;
  }
  return true;
}

int64_t DecodeRowMH(uint8_t* Row, const uint8_t* Data, int64_t Length, int32_t FillOrder, int32_t Width,
                    TFaxDamage* Damage) {
  const int64_t bits = DecodeRow1D(Row, Data, Length, FillOrder, 0, Width, Damage);
  return (bits + 7) / 8;
}

namespace detail {
namespace {

// Whether the two runs of a horizontal mode from a0 (-1 before the row's
// first code) are runs no encoder writes: past the row's end, or of no
// pixels where the mode must move on (the first run is empty only at the
// row's start, the second only at its end).
inline bool MisplacedRuns(int64_t a0, int64_t first, int64_t second, int64_t width) {
  const int64_t from = std::max<int64_t>(a0, 0);
  return first + second > width - from || (first == 0 && a0 >= 0) || (second == 0 && from + first < width);
}

// Sum of make-up codes up to a terminating code; -1 for an EOL or invalid
// code, -2 for bits that start no code (damage).
int64_t DecodeHorizontalRun(BitCursor& cursor, const CodeTable& t, int64_t& bitPos, int colour) {
  int64_t total = 0;
  for (;;) {
    const int e = (bitPos >> 3) >= cursor.Length() ? kEndOfData : RunCodeOf(cursor.Peek32(bitPos), t, colour);
    if (e == kNoCode) return -2;
    const FaxCode& code = t.codes[colour][e];
    if (e == kEndOfData && (bitPos >> 3) >= cursor.Length()) return -1;
    bitPos += code.length;
    if (code.run < 0) return -1;
    total += code.run;
    if (e < 64) return total;
  }
}

// A two-dimensional row while it is decoded.
//
// The row is kept as the positions where its colour flips: bit p % 64 of
// flips[p / 64] stands for position p (0 <= p <= width; later ones count
// as the width). The row starts white; the colour at a position is the
// parity of the flips up to it. The colour from a0 on is `black`, a0 only
// moves on while codes are read, and every flip lies at or before it.
//
// While a0 is inside the row, b1 is changes[j]: the first reference change
// after a0 to the colour opposite the current one (even indexes turn to
// black; the closing entries lie after every such a0), and b2 the change
// after it. Every change before j - 1 is at or before a0; `before` tells
// whether changes[j - 1] is after it.
struct Row2D {
  Row2D(const uint8_t* data, int64_t length, int32_t fillOrder, const int32_t* changes, uint64_t* flips,
        int64_t width, int64_t bitPos)
      : data(data), length(length), fillOrder(fillOrder), endBits(length * 8), changes(changes), flips(flips),
        width(width), bitPos(bitPos), cursor(data, length, fillOrder) {}

  const uint8_t* data;
  int64_t length;
  int32_t fillOrder;
  int64_t endBits;
  const int32_t* changes;
  uint64_t* flips;
  int64_t width;
  int64_t bitPos;
  int64_t a0 = -1;
  int64_t j = 0;
  bool before = false;
  uint64_t black = 0;
  // Codes no encoder writes: a vertical change at a0 or left of it, runs of
  // a horizontal mode that are empty where it must move on or go past the
  // row's end. (A vertical change past the row's end, or a pass at it,
  // leaves a0 past the end.)
  bool misplaced = false;
  BitCursor cursor;

  uint32_t Peek32(int64_t at) { return cursor.Peek32(at); }
  void Flip(int64_t at) {
    at = std::min(at, width);
    flips[at >> 6] ^= uint64_t{1} << (at & 63);
  }
  // b1 again after a0 moved or the colour changed otherwise.
  void FindB1() {
    if (a0 >= width) return;
    int64_t x = std::max<int64_t>(j - 1, 0);
    while (changes[x] <= a0) ++x;
    before = ((static_cast<uint64_t>(x) & 1) ^ black) != 0;
    j = x + int64_t{before};
  }
  // The row with 1 = white; the bits after the width are white when the
  // flips come in pairs.
  void Store(uint8_t* row) const {
    const int64_t rowBytes = (width + 7) >> 3;
    uint64_t carry = 0;  // all ones where the word before ended black
    for (int64_t byte = 0; byte < rowBytes; byte += 8) {
      uint64_t x = flips[byte >> 3];
      // Each bit becomes the parity of the flips up to it.
      x ^= x << 1;
      x ^= x << 2;
      x ^= x << 4;
      x ^= x << 8;
      x ^= x << 16;
      x ^= x << 32;
      x ^= carry;
      carry = 0 - (x >> 63);
      const uint64_t out = ReverseBitsInBytes(~x);
      if (byte + 8 <= rowBytes) {
        std::memcpy(row + byte, &out, 8);
      } else {
        for (int64_t i = 0; byte + i < rowBytes; ++i) row[byte + i] = static_cast<uint8_t>(out >> (8 * i));
      }
    }
  }
};

// Vertical, pass and horizontal modes from r.bitPos on (a0 inside the
// row, bits left): nearly all the codes of a page, in a loop of their own.
// Stops before any other code (and before a horizontal mode whose runs are
// anything but plain codes of 13 bits or less), at the row's end or at the
// data's end; returns whether it read a code. The row's state is kept in
// registers meanwhile.
__attribute__((noinline)) bool DecodeMoveModes(Row2D& r) {
  const int32_t* const changes = r.changes;
  const int64_t width = r.width;
  const int64_t endBits = r.endBits;
  const int64_t startBits = r.bitPos;
  int64_t bitPos = r.bitPos;
  // The bits from bitPos on, the first in the top bit, `valid` of them
  // read (at least the ten a pair of modes needs between refills).
  uint64_t bits = 0;
  int64_t valid = 0;
  auto refill = [&]() {
    bits = LoadWindow(r.data, r.length, bitPos >> 3, r.fillOrder) << (bitPos & 7);
    valid = 64 - (bitPos & 7);
  };
  auto consume = [&](int64_t count) {
    bitPos += count;
    bits <<= count;
    valid -= count;
  };
  const CodeTable& table = Tables();
  int64_t a0 = r.a0;
  int64_t j = r.j;
  bool before = r.before;
  uint64_t black = r.black;
  bool misplaced = false;
  enum Outcome { kGoOn, kStop, kUnusual };
  // One mode, its code consumed: a0, the flips and b1 follow it. Each mode
  // on its own: which of them comes next is for the branch predictor to
  // learn, and within each the next b1 mostly follows without a
  // comparison. Past the row's end b1 no longer matters.
  auto apply = [&](uint32_t move) __attribute__((always_inline)) {
    const int64_t modeStart = bitPos;
    consume(move & 0xFF);
    int64_t a1;
    switch ((move >> 12) & 15) {
      case kModePass:
        // Pass is coded only where b2 lies left of a1, inside the row: one
        // with b2 at the row's end takes a0 past it, to be told as damage.
        a1 = changes[j + 1] + int64_t{changes[j + 1] >= width};
        j += 2;
        before = false;
        break;
      case 6:  // V0
        a1 = changes[j];
        j += 1;
        before = false;
        break;
      case 7:
      case 8:
      case 9: {  // right of b1
        a1 = changes[j] + static_cast<int16_t>(move >> 16);
        int64_t next = j + 1;
        if (a1 < width)
          while (changes[next] <= a1) next += 2;
        before = changes[next - 1] > a1;
        j = next;
        break;
      }
      case kModeHorizontal: {
        // Two runs, each make-up codes up to a terminating one. Anything
        // else (the data's end, an EOL, a code longer than 13 bits or
        // none) is left to the general decoder from this mode on.
        int64_t runs[2];
        for (int i = 0; i < 2; ++i) {
          const int colour = static_cast<int>(black) ^ i;
          int64_t total = 0;
          for (;;) {
            if (bitPos >= endBits) {
              bitPos = modeStart;
              return kUnusual;
            }
            if (valid < 13) refill();
            const uint8_t e = table.direct[colour][bits >> 51];
            if (e >= 104) {
              bitPos = modeStart;
              return kUnusual;
            }
            const FaxCode& code = table.codes[colour][e];
            consume(code.length);
            total += code.run;
            if (e < 64) break;
          }
          runs[i] = total;
        }
        misplaced |= MisplacedRuns(a0, runs[0], runs[1], width);
        a1 = std::max<int64_t>(a0, 0);
        a1 += std::min(runs[0], width - a1);
        r.flips[a1 >> 6] ^= uint64_t{1} << (a1 & 63);
        a1 += std::min(runs[1], width - a1);
        r.flips[a1 >> 6] ^= uint64_t{1} << (a1 & 63);
        if (a1 < width) {
          int64_t x = std::max<int64_t>(j - 1, 0);
          while (changes[x] <= a1) ++x;
          before = ((static_cast<uint64_t>(x) & 1) ^ black) != 0;
          j = x + int64_t{before};
        }
        break;
      }
      default: {  // left of b1
        const int64_t coded = changes[j] + static_cast<int16_t>(move >> 16);
        // A change at a0 or left of it is kept at a0 (a run of no pixels).
        misplaced |= coded <= a0;
        a1 = std::max(a0, std::max<int64_t>(coded, 0));
        if (before && changes[j - 1] > a1) {
          j -= 1;
          before = false;
        } else {
          before = changes[j] > a1;
          j += 1;
        }
        break;
      }
    }
    const uint64_t flip = (move >> 9) & 1;
    const int64_t at = std::min(a1, width);
    r.flips[at >> 6] ^= flip << (at & 63);
    black ^= flip;
    a0 = a1;
    return a0 >= width || bitPos >= endBits ? kStop : kGoOn;
  };
  // Two modes per look-up where the second one's code is in the first ten
  // bits as well, so that reading the codes waits on half as many reads.
  Outcome outcome = kGoOn;
  for (;;) {
    if (valid < 10) refill();
    const uint64_t pair = kModePairs[bits >> 54];
    const uint32_t first = static_cast<uint32_t>(pair);
    if ((first & kOtherMode) != 0) break;
    outcome = apply(first);
    if (outcome != kGoOn) break;
    const uint32_t second = static_cast<uint32_t>(pair >> 32);
    if (second == 0) continue;
    outcome = apply(second);
    if (outcome != kGoOn) break;
  }
  r.black = black;
  r.misplaced |= misplaced;
  r.bitPos = bitPos;
  r.a0 = a0;
  r.j = j;
  r.before = before;
  return bitPos != startBits;
}

}  // namespace
}  // namespace detail

int64_t DecodeRow2D(uint8_t* Row, const uint8_t* Data, int64_t Length, bool FillTolerant, int32_t FillOrder,
                    int64_t BitPos, uint8_t* Reference, int32_t Width, TFaxDamage* Damage) {
  const size_t rowBytes = RowBytes(Width);
  thread_local std::vector<int32_t> changeBuffer;
  thread_local std::vector<uint64_t> flipBuffer;
  RowChanges(Reference, Width, changeBuffer);
  const int64_t width = std::max<int64_t>(Width, 0);
  flipBuffer.assign(static_cast<size_t>(width >> 6) + 1, 0);
  Row2D r(Data, Length, FillOrder, changeBuffer.data() + 1, flipBuffer.data(), width, BitPos);
  const CodeTable& table = Tables();
  bool codeRead = false;
  bool eolRead = false;
  bool oneD = false;
  while (r.a0 < Width && r.bitPos < r.endBits) {
    if (DecodeMoveModes(r)) {
      codeRead = true;
      continue;
    }
    const int64_t modeStart = r.bitPos;
    int length = 0;
    const uint32_t modeBits = r.Peek32(r.bitPos);
    int m = DecodeModeCode(modeBits, length);
    r.bitPos += length;
    // Bits that start no mode read as twelve zeros; real zeros are fill
    // only where fill is allowed.
    if (m == kModeZeros && (!FillTolerant || (modeBits >> 20) != 0)) NoteFaxDamage(Damage, TFaxDamage::BadCode);
    if (FillTolerant && m == kModeZeros) {
      // Fill: zero bits up to and including the next 1, inside the data.
      while (r.bitPos < r.endBits && (r.Peek32(r.bitPos) >> 31) == 0) ++r.bitPos;
      if (r.bitPos < r.endBits) ++r.bitPos;
      m = kModeEol;
    }
    const int64_t modeA0 = r.a0;
    r.a0 = std::max<int64_t>(r.a0, 0);
    if (m == kModeHorizontal) {
      codeRead = true;
      const int colour = static_cast<int>(r.black);
      const int64_t r1 = DecodeHorizontalRun(r.cursor, table, r.bitPos, colour);
      const int64_t r2 = r1 < 0 ? r1 : DecodeHorizontalRun(r.cursor, table, r.bitPos, colour ^ 1);
      if (r2 < 0)
        NoteFaxDamage(Damage, r2 == -1 && r.bitPos >= r.endBits ? TFaxDamage::DataEnd : TFaxDamage::BadCode);
      if (r2 == -2) break;  // damaged data ends the row
      if (r1 >= 0 && r2 >= 0) {
        if (MisplacedRuns(modeA0, r1, r2, Width)) r.misplaced = true;
        r.a0 += std::min<int64_t>(r1, Width - r.a0);
        r.Flip(r.a0);
        r.a0 += std::min<int64_t>(r2, Width - r.a0);
        r.Flip(r.a0);
      }
    } else if (m == kModeExt2D || m == kModeExt1D) {
      codeRead = true;
      // Uncompressed mode: consumed, not painted (left white), and it may
      // set the colour. The row is then not what the file holds.
      NoteFaxDamage(Damage, TFaxDamage::BadCode);
      if (r.black != 0) r.Flip(r.a0);
      while (r.bitPos < r.endBits && r.a0 < Width) {
        const uint32_t bits = r.Peek32(r.bitPos);
        int p = 1;
        while (p <= 11 && ((bits >> (32 - p)) & 1) == 0) ++p;
        if (p > 11) {
          NoteFaxDamage(Damage, TFaxDamage::BadCode);
          r.bitPos += 11;
          break;
        }
        r.bitPos += p;
        if (p <= 5) {
          r.a0 += p;
        } else if (p == 6) {
          r.a0 += 5;
        } else {
          r.black = r.Peek32(r.bitPos) >> 31;
          ++r.bitPos;
          r.a0 += p - 7;
          break;
        }
      }
      if (r.black != 0) r.Flip(r.a0);
    } else if (m == kModeEol) {
      if (!codeRead) {
        // A second EOL before the row's first code: a row of no pixels.
        // Without fill tolerance (T.6) rows have no EOL: one before a row
        // is the end of the data (EOFB) where rows are still to come.
        if (eolRead || !FillTolerant) NoteFaxDamage(Damage, TFaxDamage::BadCode);
        eolRead = true;
        if (r.bitPos >= r.endBits) break;
        const bool oneDRow = (r.Peek32(r.bitPos) >> 31) != 0;
        ++r.bitPos;
        if (oneDRow) {
          r.bitPos = DecodeRow1D(Row, Data, Length, FillOrder, r.bitPos, Width, Damage);
          oneD = true;
          break;
        }
        r.a0 = -1;
        r.j = 0;
        r.before = false;
        continue;
      }
      // An EOL inside the row: its codes came out short. The current
      // colour runs to the row's end.
      NoteFaxDamage(Damage, TFaxDamage::BadCode);
      if (r.black != 0) r.Flip(r.width);
      r.black = 0;
      r.bitPos = modeStart;
      break;
    }
    // Twelve zeros without fill tolerance: consumed, nothing else.
    r.FindB1();
  }
  if (r.misplaced || r.a0 > r.width) NoteFaxDamage(Damage, TFaxDamage::BadCode);
  if (!oneD) {
    if (r.a0 < Width && r.bitPos >= r.endBits) NoteFaxDamage(Damage, TFaxDamage::DataEnd);
    // What was not decoded stays white.
    if (r.black != 0) r.Flip(std::max<int64_t>(r.a0, 0));
    r.Store(Row);
  }
  std::memcpy(Reference, Row, rowBytes);
  return r.bitPos;
}

// ---- Encoders -----------------------------------------------------------------------------------

void EncodeRowMH(const uint8_t* Row, int32_t Width, TStream& Stream, int32_t FillOrder, uint8_t& Aborting) {
  BitWriter w(FillOrder, 0, 0);
  EncodeRuns1D(w, Row, Width);
  w.Flush(Stream, Aborting, nullptr, true);
}

void EncodeRowG3(const uint8_t* Row, int32_t Width, TStream& Stream, int32_t FillOrder, uint8_t& Aborting,
                 TFaxEncoderState& State) {
  BitWriter w(FillOrder, State.PendingBits, State.PendingByte);
  if (Row == nullptr) {
    w.Flush(Stream, Aborting, &State, true);
    return;
  }
  // T.4 rows start with an EOL; readers that synchronise on it need it.
  w.PutMode(kModeEol);
  EncodeRuns1D(w, Row, Width);
  w.Flush(Stream, Aborting, &State, false);
}

void EncodeRowG3_2D(const uint8_t* Row, int32_t Width, TStream& Stream, int32_t FillOrder, uint8_t& Aborting,
                    TFaxEncoderState& State) {
  BitWriter w(FillOrder, State.PendingBits, State.PendingByte);
  w.PutMode(kModeEol);
  if (Row == nullptr) {
    w.Flush(Stream, Aborting, &State, true);
    State.Reference.clear();
    return;
  }
  const size_t bytes = RowBytes(Width);
  if (State.Reference.empty()) {
    w.Put(1, 1);
    EncodeRuns1D(w, Row, Width);
  } else {
    w.Put(0, 1);
    EncodeRow2D(w, Row, State.Reference.data(), Width);
  }
  State.Reference.assign(Row, Row + bytes);
  w.Flush(Stream, Aborting, &State, false);
}

void EncodeRowG4(const uint8_t* Row, int32_t Width, TStream& Stream, int32_t FillOrder, uint8_t& Aborting,
                 TFaxEncoderState& State) {
  BitWriter w(FillOrder, State.PendingBits, State.PendingByte);
  if (Row == nullptr) {
    w.PutMode(kModeEol);
    w.PutMode(kModeEol);
    w.Flush(Stream, Aborting, &State, true);
    State.Reference.clear();
    return;
  }
  const size_t bytes = RowBytes(Width);
  if (State.Reference.size() != bytes) State.Reference.assign(bytes, 0);
  EncodeRow2D(w, Row, State.Reference.data(), Width);
  State.Reference.assign(Row, Row + bytes);
  w.Flush(Stream, Aborting, &State, false);
}
