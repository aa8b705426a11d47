// The font engine over the system's fonts: fontconfig chooses the font file
// for a face name and style, FreeType renders its glyphs with anti-aliasing.
// FreeType faces are not safe to share between threads, so every call runs
// under the engine's lock.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <strings.h>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

#include "platform/gdi/fontengine.h"

namespace {

// Rendered glyphs kept per engine before the cache starts afresh.
constexpr size_t kMaxCachedGlyphs = 8192;

// The language whose script a character set stands for ("" for the sets
// that steer nothing).
const char* CharsetLanguage(TFontCharset charset) {
  switch (charset) {
    case 128: return "ja";     // SHIFTJIS_CHARSET
    case 129: return "ko";     // HANGEUL_CHARSET
    case 134: return "zh-cn";  // GB2312_CHARSET
    case 136: return "zh-tw";  // CHINESEBIG5_CHARSET
    case 161: return "el";     // GREEK_CHARSET
    case 162: return "tr";     // TURKISH_CHARSET
    case 163: return "vi";     // VIETNAMESE_CHARSET
    case 177: return "he";     // HEBREW_CHARSET
    case 178: return "ar";     // ARABIC_CHARSET
    case 186: return "lt";     // BALTIC_CHARSET
    case 204: return "ru";     // RUSSIAN_CHARSET
    case 222: return "th";     // THAI_CHARSET
    case 238: return "cs";     // EASTEUROPE_CHARSET
    default: return "";
  }
}

struct TResolvedFace {
  FT_Face Face = nullptr;  // owned by the engine's face table
  bool Embolden = false;
  bool Oblique = false;
};

class TFreeTypeFontEngine final : public TFontEngine {
 public:
  TFreeTypeFontEngine() = default;
  ~TFreeTypeFontEngine() override {
    for (auto& entry : faces_)
      if (entry.second) FT_Done_Face(entry.second);
    if (library_) FT_Done_FreeType(library_);
    if (config_) FcConfigDestroy(config_);
  }
  TFreeTypeFontEngine(const TFreeTypeFontEngine&) = delete;
  TFreeTypeFontEngine& operator=(const TFreeTypeFontEngine&) = delete;

  bool Start() {
    if (FT_Init_FreeType(&library_) != 0) {
      library_ = nullptr;
      return false;
    }
    config_ = FcInitLoadConfigAndFonts();
    return config_ != nullptr;
  }

  bool GetMetrics(const TFontSpec& spec, TFontMetrics& m) override {
    std::lock_guard<std::mutex> lock(mutex_);
    TResolvedFace face;
    if (!Prepare(spec, face)) return false;
    const FT_Size_Metrics& sm = face.Face->size->metrics;
    m.Ascent = static_cast<int32_t>((sm.ascender + 63) >> 6);
    m.Descent = static_cast<int32_t>((-sm.descender + 63) >> 6);
    m.InternalLeading = std::max<int32_t>(0, m.Ascent + m.Descent - sm.y_ppem);
    const long scale = sm.y_scale;
    const int32_t thickness =
        std::max<int32_t>(1, static_cast<int32_t>((FT_MulFix(face.Face->underline_thickness, scale) + 32) >> 6));
    m.LineThickness = thickness;
    // The underline position is the centre of the line, upwards positive.
    const int32_t centre = static_cast<int32_t>((FT_MulFix(-face.Face->underline_position, scale) + 32) >> 6);
    m.UnderlineOffset = std::max(0, centre - thickness / 2);
    int32_t strike = m.Ascent / 3;
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face.Face, FT_SFNT_OS2)); os2 && os2->yStrikeoutPosition > 0)
      strike = static_cast<int32_t>((FT_MulFix(os2->yStrikeoutPosition, scale) + 32) >> 6);
    m.StrikeOutOffset = std::max(1, strike);
    return true;
  }

  bool GetGlyph(const TFontSpec& spec, char32_t code, TGlyphImage& glyph) override {
    std::lock_guard<std::mutex> lock(mutex_);
    TResolvedFace face;
    if (!Prepare(spec, face)) return false;
    const auto key = std::make_tuple(face.Face, face.Face->size->metrics.y_ppem, face.Embolden, face.Oblique,
                                     static_cast<uint32_t>(code));
    if (auto it = glyphs_.find(key); it != glyphs_.end()) {
      glyph = it->second;
      return true;
    }
    if (!Render(face, code, glyph)) return false;
    if (glyphs_.size() >= kMaxCachedGlyphs) glyphs_.clear();
    glyphs_.emplace(key, glyph);
    return true;
  }

 private:
  // The face for the requested font, sized; false when none can be had.
  bool Prepare(const TFontSpec& spec, TResolvedFace& out) {
    if (!Resolve(spec, out)) return false;
    FT_Face face = out.Face;
    int64_t em = 12;
    if (spec.Height < 0) {
      em = -static_cast<int64_t>(spec.Height);
    } else if (spec.Height > 0) {
      // A cell height: the em that gives the face that ascent plus descent.
      const int64_t cell = static_cast<int64_t>(face->ascender) - face->descender;
      em = cell > 0 && face->units_per_EM > 0
               ? std::llround(static_cast<double>(spec.Height) * face->units_per_EM / static_cast<double>(cell))
               : spec.Height;
    }
    em = std::clamp<int64_t>(em, 1, kMaxFontEm);
    if (face->size->metrics.y_ppem != em || face->size->metrics.x_ppem != em) {
      if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(em)) != 0) return false;
    }
    return true;
  }

  bool Resolve(const TFontSpec& spec, TResolvedFace& out) {
    const char* lang = CharsetLanguage(spec.Charset);
    const std::string key = spec.Name + (spec.Bold ? "\x01" : "\x02") + (spec.Italic ? "\x01" : "\x02") + lang;
    if (auto it = resolved_.find(key); it != resolved_.end()) {
      out = it->second;
      return out.Face != nullptr;
    }
    TResolvedFace face;
    FcPattern* pattern = FcPatternCreate();
    if (pattern) {
      const std::string family = spec.Name.empty() ? "sans-serif" : spec.Name;
      FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
      // The old dialog face has no metric twin of its own; Arial's (through
      // fontconfig's aliases) is the nearest, taken when the face is missing.
      if (strcasecmp(family.c_str(), "MS Sans Serif") == 0 || strcasecmp(family.c_str(), "Microsoft Sans Serif") == 0)
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("Arial"));
      FcPatternAddInteger(pattern, FC_WEIGHT, spec.Bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
      FcPatternAddInteger(pattern, FC_SLANT, spec.Italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
      FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
      if (*lang) {
        // The character set asks for a face that covers its script.
        if (FcLangSet* langs = FcLangSetCreate()) {
          FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>(lang));
          FcPatternAddLangSet(pattern, FC_LANG, langs);
          FcLangSetDestroy(langs);
        }
      }
      FcConfigSubstitute(config_, pattern, FcMatchPattern);
      FcDefaultSubstitute(pattern);
      FcResult result = FcResultNoMatch;
      FcPattern* match = FcFontMatch(config_, pattern, &result);
      if (match) {
        FcChar8* file = nullptr;
        int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
          FcPatternGetInteger(match, FC_INDEX, 0, &index);
          FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
          FcPatternGetInteger(match, FC_SLANT, 0, &slant);
          face.Face = OpenFace(reinterpret_cast<const char*>(file), index);
          face.Embolden = spec.Bold && weight < FC_WEIGHT_DEMIBOLD;
          face.Oblique = spec.Italic && slant == FC_SLANT_ROMAN;
        }
        FcPatternDestroy(match);
      }
      FcPatternDestroy(pattern);
    }
    resolved_[key] = face;
    out = face;
    return face.Face != nullptr;
  }

  FT_Face OpenFace(const std::string& file, int index) {
    const std::string key = file + "#" + std::to_string(index);
    if (auto it = faces_.find(key); it != faces_.end()) return it->second;
    FT_Face face = nullptr;
    if (FT_New_Face(library_, file.c_str(), index, &face) != 0 || !FT_IS_SCALABLE(face)) {
      if (face) FT_Done_Face(face);
      face = nullptr;
    }
    faces_[key] = face;
    return face;
  }

  bool Render(const TResolvedFace& face, char32_t code, TGlyphImage& glyph) {
    FT_Face f = face.Face;
    if (FT_Load_Char(f, static_cast<FT_ULong>(code), FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return false;
    FT_GlyphSlot slot = f->glyph;
    if (face.Embolden) FT_GlyphSlot_Embolden(slot);
    if (face.Oblique) FT_GlyphSlot_Oblique(slot);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return false;
    const FT_Bitmap& bitmap = slot->bitmap;
    glyph.Advance = static_cast<int32_t>((slot->advance.x + 32) >> 6);
    glyph.Left = slot->bitmap_left;
    glyph.Top = slot->bitmap_top;
    glyph.Width = static_cast<int32_t>(bitmap.width);
    glyph.Height = static_cast<int32_t>(bitmap.rows);
    glyph.Coverage.assign(static_cast<size_t>(glyph.Width) * static_cast<size_t>(glyph.Height), 0);
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || !bitmap.buffer) {
      glyph.Width = glyph.Height = 0;
      glyph.Coverage.clear();
      return true;
    }
    const int levels = bitmap.num_grays > 1 ? bitmap.num_grays - 1 : 255;
    for (int32_t y = 0; y < glyph.Height; ++y) {
      // A negative pitch stores the rows bottom-up.
      const ptrdiff_t stride = bitmap.pitch < 0 ? -static_cast<ptrdiff_t>(bitmap.pitch) : bitmap.pitch;
      const unsigned char* row = bitmap.buffer + stride * (bitmap.pitch < 0 ? glyph.Height - 1 - y : y);
      for (int32_t x = 0; x < glyph.Width; ++x)
        glyph.Coverage[static_cast<size_t>(y) * static_cast<size_t>(glyph.Width) + static_cast<size_t>(x)] =
            static_cast<uint8_t>(levels == 255 ? row[x] : row[x] * 255 / levels);
    }
    return true;
  }

  std::mutex mutex_;
  FT_Library library_ = nullptr;
  FcConfig* config_ = nullptr;
  std::map<std::string, FT_Face> faces_;
  std::map<std::string, TResolvedFace> resolved_;
  std::map<std::tuple<FT_Face, FT_UShort, bool, bool, uint32_t>, TGlyphImage> glyphs_;
};

}  // namespace

std::unique_ptr<TFontEngine> CreateFreeTypeFontEngine() {
  auto engine = std::make_unique<TFreeTypeFontEngine>();
  if (!engine->Start()) return nullptr;
  return engine;
}
