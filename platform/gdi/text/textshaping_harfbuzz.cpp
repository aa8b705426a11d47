// HarfBuzz shapes runs on a font file opened through its own face loader; its
// glyph advances are replaced by the font engine's (through a sub-font that
// overrides the horizontal advance only), everything else is the font's
// OpenType data.
#include <hb-ot.h>
#include <hb.h>

#include <algorithm>

#include "platform/gdi/text/textshaping.h"

namespace {

class THarfBuzzFont final : public TShapingFont {
 public:
  THarfBuzzFont(hb_face_t* face, hb_font_t* parent) : face_(face), parent_(parent) {
    font_ = hb_font_create_sub_font(parent_);
    funcs_ = hb_font_funcs_create();
    hb_font_funcs_set_glyph_h_advance_func(funcs_, &THarfBuzzFont::Advance, nullptr, nullptr);
    hb_font_funcs_make_immutable(funcs_);
    hb_font_set_funcs(font_, funcs_, this, nullptr);
    buffer_ = hb_buffer_create();
  }
  ~THarfBuzzFont() override {
    hb_buffer_destroy(buffer_);
    hb_font_destroy(font_);
    hb_font_funcs_destroy(funcs_);
    hb_font_destroy(parent_);
    hb_face_destroy(face_);
  }
  THarfBuzzFont(const THarfBuzzFont&) = delete;
  THarfBuzzFont& operator=(const THarfBuzzFont&) = delete;

  void Shape(std::u32string_view run, bool rightToLeft, bool plain, int32_t em,
             const std::function<int32_t(uint32_t glyph)>& advance, std::vector<TPlacedGlyph>& out) override {
    if (run.empty()) return;
    if (em != em_) {
      const int scale = std::clamp(em, 1, 1 << 20) * 64;
      hb_font_set_scale(parent_, scale, scale);
      hb_font_set_scale(font_, scale, scale);
      hb_font_set_ppem(font_, static_cast<unsigned>(em), static_cast<unsigned>(em));
      em_ = em;
    }
    advance_ = &advance;
    hb_buffer_clear_contents(buffer_);
    // HarfBuzz counts in int; runs longer than that are cut (no caption is).
    const int length = static_cast<int>(std::min<size_t>(run.size(), 1u << 28));
    hb_buffer_add_utf32(buffer_, reinterpret_cast<const uint32_t*>(run.data()), length, 0, length);
    hb_buffer_set_direction(buffer_, rightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    // No language: the font's default forms, whatever the process's locale
    // (which HarfBuzz would otherwise take), so pictures come out the same
    // on every machine.
    hb_buffer_set_language(buffer_, hb_language_from_string("und", -1));
    hb_buffer_guess_segment_properties(buffer_);
    static const hb_feature_t kPlain[] = {{HB_TAG('k', 'e', 'r', 'n'), 0, 0, ~0u},
                                          {HB_TAG('l', 'i', 'g', 'a'), 0, 0, ~0u},
                                          {HB_TAG('c', 'l', 'i', 'g'), 0, 0, ~0u}};
    hb_shape(font_, buffer_, plain ? kPlain : nullptr, plain ? 3u : 0u);
    advance_ = nullptr;
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer_, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer_, nullptr);
    // The buffer holds a right-to-left run in visual order already.
    for (unsigned i = 0; i < count; ++i)
      out.push_back({info[i].codepoint, info[i].cluster, pos[i].x_advance, pos[i].x_offset, pos[i].y_offset});
  }

 private:
  static hb_position_t Advance(hb_font_t*, void* data, hb_codepoint_t glyph, void*) {
    auto* self = static_cast<THarfBuzzFont*>(data);
    if (!self->advance_ || !*self->advance_) return 0;
    return static_cast<hb_position_t>(std::clamp((*self->advance_)(glyph), -(1 << 24), 1 << 24) * 64);
  }

  hb_face_t* face_;
  hb_font_t* parent_;
  hb_font_t* font_ = nullptr;
  hb_font_funcs_t* funcs_ = nullptr;
  hb_buffer_t* buffer_ = nullptr;
  int32_t em_ = 0;
  const std::function<int32_t(uint32_t)>* advance_ = nullptr;
};

}  // namespace

std::unique_ptr<TShapingFont> TShapingFont::Open(const std::string& file, int32_t index) {
  hb_blob_t* blob = hb_blob_create_from_file_or_fail(file.c_str());
  if (!blob) return nullptr;
  hb_face_t* face = hb_face_create(blob, static_cast<unsigned>(std::max(index, 0)));
  hb_blob_destroy(blob);
  if (hb_face_get_glyph_count(face) == 0) {
    hb_face_destroy(face);
    return nullptr;
  }
  hb_font_t* parent = hb_font_create(face);
  hb_ot_font_set_funcs(parent);
  return std::make_unique<THarfBuzzFont>(face, parent);
}
