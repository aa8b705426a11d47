// HarfBuzz shapes runs on a font file opened through its own face loader; its
// glyph advances are replaced by the font engine's (through a sub-font that
// overrides the horizontal advance only), everything else is the font's
// OpenType data. HarfBuzz is loaded when the first font is opened for
// shaping, not linked: programs that draw no text (the gallery generator,
// unless a metafile holds some) do not load it when they start.
#include <hb-ot.h>
#include <hb.h>

#include <algorithm>

#include "platform/gdi/text/textshaping.h"
#include "platform/sharedlibrary.h"

namespace {

// The library's entry points this file calls, named without "hb_"; all
// null when it cannot be loaded, and then no font is opened for shaping (the
// font engine places the glyphs one by one, as for a font HarfBuzz cannot
// read).
struct THarfBuzz {
  decltype(&::hb_blob_create_from_file_or_fail) blob_create_from_file_or_fail = nullptr;
  decltype(&::hb_blob_destroy) blob_destroy = nullptr;
  decltype(&::hb_buffer_add_utf32) buffer_add_utf32 = nullptr;
  decltype(&::hb_buffer_clear_contents) buffer_clear_contents = nullptr;
  decltype(&::hb_buffer_create) buffer_create = nullptr;
  decltype(&::hb_buffer_destroy) buffer_destroy = nullptr;
  decltype(&::hb_buffer_get_glyph_infos) buffer_get_glyph_infos = nullptr;
  decltype(&::hb_buffer_get_glyph_positions) buffer_get_glyph_positions = nullptr;
  decltype(&::hb_buffer_guess_segment_properties) buffer_guess_segment_properties = nullptr;
  decltype(&::hb_buffer_set_direction) buffer_set_direction = nullptr;
  decltype(&::hb_buffer_set_language) buffer_set_language = nullptr;
  decltype(&::hb_face_create) face_create = nullptr;
  decltype(&::hb_face_destroy) face_destroy = nullptr;
  decltype(&::hb_face_get_glyph_count) face_get_glyph_count = nullptr;
  decltype(&::hb_font_create) font_create = nullptr;
  decltype(&::hb_font_create_sub_font) font_create_sub_font = nullptr;
  decltype(&::hb_font_destroy) font_destroy = nullptr;
  decltype(&::hb_font_funcs_create) font_funcs_create = nullptr;
  decltype(&::hb_font_funcs_destroy) font_funcs_destroy = nullptr;
  decltype(&::hb_font_funcs_make_immutable) font_funcs_make_immutable = nullptr;
  decltype(&::hb_font_funcs_set_glyph_h_advance_func) font_funcs_set_glyph_h_advance_func = nullptr;
  decltype(&::hb_font_set_funcs) font_set_funcs = nullptr;
  decltype(&::hb_font_set_ppem) font_set_ppem = nullptr;
  decltype(&::hb_font_set_scale) font_set_scale = nullptr;
  decltype(&::hb_language_from_string) language_from_string = nullptr;
  decltype(&::hb_ot_font_set_funcs) ot_font_set_funcs = nullptr;
  decltype(&::hb_shape) shape = nullptr;
};

const THarfBuzz& Hb() {
  static const THarfBuzz entries = [] {
    THarfBuzz e;
    void* library = OpenSharedLibrary("libharfbuzz.so.0");
    if (library == nullptr) return e;
    bool found = true;
#define ENTRY(name) found &= ResolveEntry(library, "hb_" #name, e.name)
    ENTRY(blob_create_from_file_or_fail);
    ENTRY(blob_destroy);
    ENTRY(buffer_add_utf32);
    ENTRY(buffer_clear_contents);
    ENTRY(buffer_create);
    ENTRY(buffer_destroy);
    ENTRY(buffer_get_glyph_infos);
    ENTRY(buffer_get_glyph_positions);
    ENTRY(buffer_guess_segment_properties);
    ENTRY(buffer_set_direction);
    ENTRY(buffer_set_language);
    ENTRY(face_create);
    ENTRY(face_destroy);
    ENTRY(face_get_glyph_count);
    ENTRY(font_create);
    ENTRY(font_create_sub_font);
    ENTRY(font_destroy);
    ENTRY(font_funcs_create);
    ENTRY(font_funcs_destroy);
    ENTRY(font_funcs_make_immutable);
    ENTRY(font_funcs_set_glyph_h_advance_func);
    ENTRY(font_set_funcs);
    ENTRY(font_set_ppem);
    ENTRY(font_set_scale);
    ENTRY(language_from_string);
    ENTRY(ot_font_set_funcs);
    ENTRY(shape);
#undef ENTRY
    if (!found) e = THarfBuzz{};
    return e;
  }();
  return entries;
}

class THarfBuzzFont final : public TShapingFont {
 public:
  THarfBuzzFont(hb_face_t* face, hb_font_t* parent) : face_(face), parent_(parent) {
    font_ = Hb().font_create_sub_font(parent_);
    funcs_ = Hb().font_funcs_create();
    Hb().font_funcs_set_glyph_h_advance_func(funcs_, &THarfBuzzFont::Advance, nullptr, nullptr);
    Hb().font_funcs_make_immutable(funcs_);
    Hb().font_set_funcs(font_, funcs_, this, nullptr);
    buffer_ = Hb().buffer_create();
  }
  ~THarfBuzzFont() override {
    Hb().buffer_destroy(buffer_);
    Hb().font_destroy(font_);
    Hb().font_funcs_destroy(funcs_);
    Hb().font_destroy(parent_);
    Hb().face_destroy(face_);
  }
  THarfBuzzFont(const THarfBuzzFont&) = delete;
  THarfBuzzFont& operator=(const THarfBuzzFont&) = delete;

  void Shape(std::u32string_view run, bool rightToLeft, bool plain, int32_t em,
             const std::function<int32_t(uint32_t glyph)>& advance, std::vector<TPlacedGlyph>& out) override {
    if (run.empty()) return;
    if (em != em_) {
      const int scale = std::clamp(em, 1, 1 << 20) * 64;
      Hb().font_set_scale(parent_, scale, scale);
      Hb().font_set_scale(font_, scale, scale);
      Hb().font_set_ppem(font_, static_cast<unsigned>(em), static_cast<unsigned>(em));
      em_ = em;
    }
    advance_ = &advance;
    Hb().buffer_clear_contents(buffer_);
    // HarfBuzz counts in int; runs longer than that are cut (no caption is).
    const int length = static_cast<int>(std::min<size_t>(run.size(), 1u << 28));
    Hb().buffer_add_utf32(buffer_, reinterpret_cast<const uint32_t*>(run.data()), length, 0, length);
    Hb().buffer_set_direction(buffer_, rightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    // No language: the font's default forms, whatever the process's locale
    // (which HarfBuzz would otherwise take), so pictures come out the same
    // on every machine.
    Hb().buffer_set_language(buffer_, Hb().language_from_string("und", -1));
    Hb().buffer_guess_segment_properties(buffer_);
    static const hb_feature_t kPlain[] = {{HB_TAG('k', 'e', 'r', 'n'), 0, 0, ~0u},
                                          {HB_TAG('l', 'i', 'g', 'a'), 0, 0, ~0u},
                                          {HB_TAG('c', 'l', 'i', 'g'), 0, 0, ~0u}};
    Hb().shape(font_, buffer_, plain ? kPlain : nullptr, plain ? 3u : 0u);
    advance_ = nullptr;
    unsigned count = 0;
    const hb_glyph_info_t* info = Hb().buffer_get_glyph_infos(buffer_, &count);
    const hb_glyph_position_t* pos = Hb().buffer_get_glyph_positions(buffer_, nullptr);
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
  if (Hb().shape == nullptr) return nullptr;
  hb_blob_t* blob = Hb().blob_create_from_file_or_fail(file.c_str());
  if (!blob) return nullptr;
  hb_face_t* face = Hb().face_create(blob, static_cast<unsigned>(std::max(index, 0)));
  Hb().blob_destroy(blob);
  if (Hb().face_get_glyph_count(face) == 0) {
    Hb().face_destroy(face);
    return nullptr;
  }
  hb_font_t* parent = Hb().font_create(face);
  Hb().ot_font_set_funcs(parent);
  return std::make_unique<THarfBuzzFont>(face, parent);
}
