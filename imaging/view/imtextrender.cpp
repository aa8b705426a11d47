// Layout and drawing of the formatted text control (placeholder: nothing is
// laid out or drawn yet).
#include "imaging/view/imgdiplus.h"
#include "imaging/view/imtextcontrol.h"

struct TIMTextLayout {};

void TIMTextControl::Render(TIMCanvas& Canvas, int32_t X, int32_t Y, int32_t Width, int32_t Height) {}
void TIMTextControl::Paint() {}
void TIMTextControl::PaintBackground() {}
void TIMTextControl::ApplyCharFormat(int32_t Index, TIMCanvas& Canvas) {}
void TIMTextControl::MeasureChar(TIMTextLayout& L) {}
void TIMTextControl::WrapLine(TIMTextLayout& L) {}
void TIMTextControl::EndLine(TIMTextLayout& L) {}
int32_t TIMTextControl::AlignOffset(TIMTextLayout& L, int32_t Pos) { return 0; }
void TIMTextControl::DrawChar(TIMTextLayout& L) {}
void TIMTextControl::ReplayGlyphs(TIMTextLayout& L) {}
