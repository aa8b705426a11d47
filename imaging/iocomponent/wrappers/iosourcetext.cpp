// Export of an image as text to paste into program source or mail.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "imaging/iocomponent/imagingio.h"
#include "imaging/model/core/imdefs.h"
#include "imaging/model/core/imutils.h"
#include "platform/files.h"
#include "platform/sysutils.h"

namespace detail {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

void AddLine(std::string& text, std::string_view line) {
  text += line;
  text += kLineEnd;
}

std::string Hex(uint8_t b) {
  char buf[3];
  std::snprintf(buf, sizeof buf, "%02X", b);
  return buf;
}

// Mode 0 and 1: the bytes as an array constant.
void ByteArrayText(std::string& text, const std::string& fileName, const uint8_t* data, int64_t size, bool cStyle) {
  std::string name = fileName;
  if (const size_t dot = name.find('.'); dot != std::string::npos) name[dot] = '_';
  const std::string sizeName = name + "_Size";
  if (cStyle) {
    AddLine(text, "\\\\ Size=" + std::to_string(size));
  } else {
    AddLine(text, "const");
    AddLine(text, "  " + sizeName + " = " + std::to_string(size) + ";");
    AddLine(text, "  " + name + " : array [0.." + sizeName + "-1] of byte = (");
  }
  if (size <= 0) return;
  const std::string prefix = cStyle ? "0x" : "$";
  const std::string indent = cStyle ? "" : "    ";
  std::string buffer;
  for (int64_t i = 0; i + 1 < size; ++i) {
    buffer += prefix + Hex(data[i]) + ",";
    if (buffer.size() > 70) {
      AddLine(text, indent + buffer);
      buffer.clear();
    }
  }
  AddLine(text, indent + buffer + prefix + Hex(data[size - 1]) + (cStyle ? "" : ");"));
}

}  // namespace
}  // namespace detail

void TImagingIO::SaveAsSourceText(const std::string& FileName, int32_t Kind, uint8_t Mode) {
  std::string text;
  bool refused = false;
  if (Mode <= 2) {
    TMemoryStream encoded;
    SaveStreamAs(encoded, Kind);
    encoded.SetPosition(0);
    if (Mode == 2) {
      TMemoryStream lines;
      WriteBase64Lines(encoded, lines, 76);
      text.assign(reinterpret_cast<const char*>(lines.Memory()), static_cast<size_t>(lines.GetSize()));
    } else {
      detail::ByteArrayText(text, FileName, encoded.Memory(), encoded.GetSize(), Mode == 1);
    }
  } else if (Mode == 3) {
    if (PrepareBitmap(TIMPixelFormatSet{im24RGB})) {
      static constexpr char kShades[] = "W@#*+:., ";
      TIMBitmap& b = *workingBitmap_;
      for (int32_t y = 0; y < b.Height(); ++y) {
        std::string line;
        line.reserve(static_cast<size_t>(b.Width()));
        for (int32_t x = 0; x < b.Width(); ++x) {
          const TIMRGB p = b.GetPixelAsRGB(x, y);
          const int32_t gray = (p.Red * GrayWeightRed + p.Green * GrayWeightGreen + p.Blue * GrayWeightBlue) / 100;
          int32_t index = static_cast<int32_t>(static_cast<long double>(gray) / 255 * 9);
          if (index > 8) index = 8;
          if (index < 0) index = 0;
          line += kShades[index];
        }
        detail::AddLine(text, line);
      }
    } else {
      refused = true;
    }
  }
  // The whole text is put in place at once (an empty file for modes that
  // write nothing).
  if (!AtomicReplaceFile(FileName, text))
    throw EFCreateError("Cannot create file \"" + FileName + "\". " + std::strerror(errno));
  if (!refused) parameters_->FileName = FileName;
}
