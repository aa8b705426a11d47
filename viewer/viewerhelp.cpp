#include "viewer/viewerhelp.h"

#include <algorithm>

namespace {

constexpr int32_t kMargin = 12;     // around the panel and inside it
constexpr int32_t kColumnGap = 24;  // between two columns
constexpr int32_t kNameGap = 10;    // between a key's name and its text
constexpr int32_t kTitleGap = 6;    // below the title line
constexpr int32_t kNarrowest = 110; // a column's text narrower than this is not tried
const char kTitle[] = "Keys (any key closes this list)";

// The entries laid out for one type size and column count.
struct TLayout {
  int32_t FontHeight = 0, Columns = 0, LineHeight = 0, NameWidth = 0, ColumnWidth = 0;
  std::vector<std::vector<std::string>> Texts;  // each entry's wrapped lines
  std::vector<int32_t> Column;                  // each entry's column
  bool Fits = false;
};

TLayout Lay(TCanvas& canvas, const std::vector<TKeyHelpLine>& lines, int32_t fontHeight, int32_t columns,
            int32_t width, int32_t height) {
  TLayout l;
  l.FontHeight = fontHeight;
  l.Columns = columns;
  canvas.Font.SetHeight(-fontHeight);
  l.LineHeight = canvas.TextHeight("Xg") + 2;
  for (const TKeyHelpLine& line : lines) l.NameWidth = std::max(l.NameWidth, canvas.TextWidth(line.Name));
  l.NameWidth += kNameGap;
  l.ColumnWidth = (width - (columns - 1) * kColumnGap) / columns;
  const int32_t textWidth = l.ColumnWidth - l.NameWidth;
  if (textWidth < kNarrowest) return l;
  const int32_t room = height - l.LineHeight - kTitleGap;  // below the title
  int32_t column = 0, used = 0;
  l.Fits = true;
  for (const TKeyHelpLine& line : lines) {
    l.Texts.push_back(WrapWords(canvas, line.Help, textWidth));
    const int32_t need = static_cast<int32_t>(l.Texts.back().size()) * l.LineHeight;
    if (used > 0 && used + need > room) {
      ++column;
      used = 0;
    }
    if (column >= columns || need > room) l.Fits = false;
    l.Column.push_back(std::min(column, columns - 1));
    used += need;
  }
  return l;
}

}  // namespace

std::vector<std::string> WrapWords(TCanvas& Canvas, const std::string& Text, int32_t Width) {
  std::vector<std::string> lines;
  std::string line;
  size_t pos = 0;
  while (pos <= Text.size()) {
    size_t next = Text.find(' ', pos);
    if (next == std::string::npos) next = Text.size();
    const std::string word = Text.substr(pos, next - pos);
    const std::string wider = line.empty() ? word : line + " " + word;
    if (!line.empty() && Canvas.TextWidth(wider) > Width) {
      lines.push_back(line);
      line = word;
    } else {
      line = wider;
    }
    pos = next + 1;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

bool DrawKeyHelp(TCanvas& Canvas, const TRect& Area, const std::vector<TKeyHelpLine>& Lines) {
  const TRect panel{Area.Left + kMargin, Area.Top + kMargin, Area.Right - kMargin, Area.Bottom - kMargin};
  if (panel.Width() < 64 || panel.Height() < 48) return Lines.empty();
  const int32_t width = panel.Width() - 2 * kMargin, height = panel.Height() - 2 * kMargin;
  Canvas.Font.Name = "DejaVu Sans";
  // The largest type that fits, in the fewest columns; else the smallest
  // type in the most columns that leave room for the texts.
  TLayout chosen;
  for (int32_t fontHeight = 15; fontHeight >= 9 && !chosen.Fits; --fontHeight)
    for (int32_t columns = 1; columns <= 3 && !chosen.Fits; ++columns) {
      TLayout l = Lay(Canvas, Lines, fontHeight, columns, width, height);
      if (l.Fits || (fontHeight == 9 && !l.Texts.empty())) chosen = std::move(l);
    }
  if (chosen.Texts.empty()) chosen = Lay(Canvas, Lines, 9, 1, width, height);
  Canvas.Font.SetHeight(-chosen.FontHeight);

  Canvas.Brush.Style = bsSolid;
  Canvas.Brush.Color = RGB(28, 28, 28);
  Canvas.FillRect(panel);
  Canvas.Brush.Color = RGB(110, 110, 110);
  Canvas.FrameRect(panel);
  Canvas.Brush.Style = bsClear;
  Canvas.SetBkMode(TRANSPARENT);
  // Nothing is drawn below the panel's inner bottom.
  const int32_t left = panel.Left + kMargin, top = panel.Top + kMargin, bottom = panel.Bottom - kMargin;
  Canvas.Font.Color = clWhite;
  Canvas.TextOut(left, top, kTitle);
  std::vector<int32_t> y(static_cast<size_t>(std::max(chosen.Columns, 1)), top + chosen.LineHeight + kTitleGap);
  bool whole = chosen.Texts.size() == Lines.size();
  for (size_t i = 0; i < chosen.Texts.size(); ++i) {
    const int32_t column = chosen.Column[i];
    int32_t& at = y[static_cast<size_t>(column)];
    const int32_t x = left + column * (chosen.ColumnWidth + kColumnGap);
    if (at + chosen.LineHeight > bottom) {
      whole = false;
      continue;
    }
    Canvas.Font.Color = RGB(255, 214, 110);
    Canvas.TextOut(x, at, Lines[i].Name);
    Canvas.Font.Color = RGB(230, 230, 230);
    for (const std::string& text : chosen.Texts[i]) {
      if (at + chosen.LineHeight > bottom) {
        whole = false;
        break;
      }
      Canvas.TextOut(x + chosen.NameWidth, at, text);
      at += chosen.LineHeight;
    }
  }
  return whole;
}
