// The font engine over the system's fonts: fontconfig chooses the font file
// for a face name and style (and a fallback face for characters it lacks),
// FreeType renders its glyphs with anti-aliasing, HarfBuzz shapes runs on
// the same files (textshaping.h). FreeType faces and the shaping fonts are
// not safe to share between threads, so every call runs under the engine's
// lock.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <strings.h>
#include <tuple>
#include <vector>

#include "platform/gdi/text/fontengine.h"
#include "platform/gdi/text/textshaping.h"
#include "platform/sharedlibrary.h"

namespace {

// FreeType and fontconfig are loaded when the first engine starts, not
// linked: a program that shows a picture before any text (the viewer) does
// not load them, nor read fontconfig's configuration, when it starts.
#define QRCL_FONT_ENTRIES(X) \
  X(FT_Done_Face) \
  X(FT_Done_FreeType) \
  X(FT_Get_Char_Index) \
  X(FT_Get_Sfnt_Table) \
  X(FT_GlyphSlot_Embolden) \
  X(FT_GlyphSlot_Oblique) \
  X(FT_Init_FreeType) \
  X(FT_Load_Glyph) \
  X(FT_MulFix) \
  X(FT_New_Face) \
  X(FT_Render_Glyph) \
  X(FT_Set_Pixel_Sizes) \
  X(FcCharSetAddChar) \
  X(FcCharSetCreate) \
  X(FcCharSetDestroy) \
  X(FcConfigDestroy) \
  X(FcConfigSubstitute) \
  X(FcDefaultSubstitute) \
  X(FcFontMatch) \
  X(FcInitLoadConfigAndFonts) \
  X(FcLangSetAdd) \
  X(FcLangSetCreate) \
  X(FcLangSetDestroy) \
  X(FcPatternAddBool) \
  X(FcPatternAddCharSet) \
  X(FcPatternAddInteger) \
  X(FcPatternAddLangSet) \
  X(FcPatternAddString) \
  X(FcPatternCreate) \
  X(FcPatternDestroy) \
  X(FcPatternGetInteger) \
  X(FcPatternGetString)

struct TFontLibraries {
#define QRCL_FONT_ENTRY(name) decltype(&::name) name = nullptr;
  QRCL_FONT_ENTRIES(QRCL_FONT_ENTRY)
#undef QRCL_FONT_ENTRY
};

// The entry points, or null when a library or an entry point is missing
// (the engine then does not start, as when fontconfig finds no fonts).
const TFontLibraries* LoadFontLibraries() {
  static const TFontLibraries* loaded = []() -> const TFontLibraries* {
    // The sonames of the libraries the headers belong to.
    void* const libraries[] = {OpenSharedLibrary("libfreetype.so.6"), OpenSharedLibrary("libfontconfig.so.1")};
    auto resolve = [&](const char* name, auto& entry) {
      for (void* library : libraries)
        if (library && ResolveEntry(library, name, entry)) return true;
      return false;
    };
    static TFontLibraries entries;
#define QRCL_FONT_RESOLVE(name) \
  if (!resolve(#name, entries.name)) return nullptr;
    QRCL_FONT_ENTRIES(QRCL_FONT_RESOLVE)
#undef QRCL_FONT_RESOLVE
    return &entries;
  }();
  return loaded;
}

// The loaded entry points: an engine exists only once they were loaded.
const TFontLibraries& Fonts() { return *LoadFontLibraries(); }

// Rendered glyphs kept per engine before the cache starts afresh.
constexpr size_t kMaxCachedGlyphs = 8192;
// Characters remembered per font as found in no face, before the list
// starts afresh (each costs a fontconfig search).
constexpr size_t kMaxMissingCharacters = 4096;
constexpr uint32_t kNoFace = UINT32_MAX;

// Scripts written without joining or reordering inside a word: Latin, Greek,
// Cyrillic, Armenian, the combining diacritics, and the punctuation and
// symbol blocks. Runs made only of these are shaped without kerning or
// optional ligatures.
bool IsPlain(char32_t c) {
  return c < 0x0590 || (c >= 0x1D00 && c <= 0x2BFF) || (c >= 0x2C60 && c <= 0x2C7F) || (c >= 0xA720 && c <= 0xA7FF);
}

// Characters that belong with the one before them: combining marks, the
// joiners and variation selectors. They stay on that character's face when
// it has them, so that a run is not cut between a letter and its mark.
bool LeansBack(char32_t c) {
  return (c >= 0x0300 && c <= 0x036F) || (c >= 0x0610 && c <= 0x061A) || (c >= 0x064B && c <= 0x065F) ||
         c == 0x0670 || (c >= 0x06D6 && c <= 0x06ED) || (c >= 0x1AB0 && c <= 0x1AFF) ||
         (c >= 0x1DC0 && c <= 0x1DFF) || c == 0x200C || c == 0x200D || (c >= 0x20D0 && c <= 0x20FF) ||
         (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xFE20 && c <= 0xFE2F);
}

// 26.6 fixed point to whole pixels, halves up.
int32_t Pixels(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>((v + 32) >> 6, INT32_MIN, INT32_MAX)); }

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

// An opened font file; its shaping font is opened on first use.
struct TFaceFile {
  FT_Face Face = nullptr;
  std::string File;
  int Index = 0;
  std::unique_ptr<TShapingFont> Shaping;
  bool ShapingTried = false;
};

// A face as drawn: a file and the synthesised styles it needs.
struct TVariant {
  uint32_t File = 0;
  bool Embolden = false;
  bool Oblique = false;
};

// The requested font ready to draw: its face variant, sized to Em pixels.
struct TPrepared {
  uint32_t Variant = kNoFace;
  int32_t Em = 12;
  std::string Key;
};

class TFreeTypeFontEngine final : public TFontEngine {
 public:
  TFreeTypeFontEngine() = default;
  ~TFreeTypeFontEngine() override {
    for (auto& file : files_) {
      file->Shaping.reset();
      if (file->Face) Fonts().FT_Done_Face(file->Face);
    }
    if (library_) Fonts().FT_Done_FreeType(library_);
    if (config_) Fonts().FcConfigDestroy(config_);
  }
  TFreeTypeFontEngine(const TFreeTypeFontEngine&) = delete;
  TFreeTypeFontEngine& operator=(const TFreeTypeFontEngine&) = delete;

  bool Start() {
    if (Fonts().FT_Init_FreeType(&library_) != 0) {
      library_ = nullptr;
      return false;
    }
    config_ = Fonts().FcInitLoadConfigAndFonts();
    return config_ != nullptr;
  }

  bool GetMetrics(const TFontSpec& spec, TFontMetrics& m) override {
    std::lock_guard<std::mutex> lock(mutex_);
    TPrepared p;
    if (!Prepare(spec, p)) return false;
    FT_Face face = FaceOf(p.Variant);
    const FT_Size_Metrics& sm = face->size->metrics;
    m.Ascent = static_cast<int32_t>((sm.ascender + 63) >> 6);
    m.Descent = static_cast<int32_t>((-sm.descender + 63) >> 6);
    m.InternalLeading = std::max<int32_t>(0, m.Ascent + m.Descent - sm.y_ppem);
    const long scale = sm.y_scale;
    const int32_t thickness =
        std::max<int32_t>(1, static_cast<int32_t>((Fonts().FT_MulFix(face->underline_thickness, scale) + 32) >> 6));
    m.LineThickness = thickness;
    // The underline position is the centre of the line, upwards positive.
    const int32_t centre = static_cast<int32_t>((Fonts().FT_MulFix(-face->underline_position, scale) + 32) >> 6);
    m.UnderlineOffset = std::max(0, centre - thickness / 2);
    int32_t strike = m.Ascent / 3;
    if (auto* os2 = static_cast<TT_OS2*>(Fonts().FT_Get_Sfnt_Table(face, FT_SFNT_OS2)); os2 && os2->yStrikeoutPosition > 0)
      strike = static_cast<int32_t>((Fonts().FT_MulFix(os2->yStrikeoutPosition, scale) + 32) >> 6);
    m.StrikeOutOffset = std::max(1, strike);
    return true;
  }

  bool GetGlyph(const TFontSpec& spec, char32_t code, TGlyphImage& glyph) override {
    std::lock_guard<std::mutex> lock(mutex_);
    TPrepared p;
    if (!Prepare(spec, p)) return false;
    const TGlyphImage* image = Glyph(p.Variant, p.Em, Fonts().FT_Get_Char_Index(FaceOf(p.Variant), code));
    if (!image) return false;
    glyph = *image;
    return true;
  }

  bool GetShapedGlyph(const TFontSpec& spec, const TShapedGlyph& shaped, TGlyphImage& glyph) override {
    if (shaped.Face == kCodePointFace) return GetGlyph(spec, static_cast<char32_t>(shaped.Glyph), glyph);
    std::lock_guard<std::mutex> lock(mutex_);
    TPrepared p;
    if (!Prepare(spec, p) || shaped.Face >= variants_.size()) return false;
    const TGlyphImage* image = Glyph(shaped.Face, p.Em, shaped.Glyph);
    if (!image) return false;
    glyph = *image;
    return true;
  }

  bool Shape(const TFontSpec& spec, std::u32string_view run, bool rightToLeft,
             std::vector<TShapedGlyph>& out) override {
    std::lock_guard<std::mutex> lock(mutex_);
    TPrepared p;
    if (!Prepare(spec, p)) return false;
    // Stretches of the run on one face each, in the text's order.
    struct TStretch {
      size_t Start, Length;
      uint32_t Variant;
    };
    std::vector<TStretch> stretches;
    for (size_t i = 0; i < run.size(); ++i) {
      const char32_t c = run[i];
      const uint32_t previous = stretches.empty() ? kNoFace : stretches.back().Variant;
      uint32_t variant = p.Variant;
      if (previous != kNoFace && previous != p.Variant && (LeansBack(c) || !Has(p.Variant, c)) && Has(previous, c))
        variant = previous;
      else if (!Has(p.Variant, c) && !(LeansBack(c) && previous == p.Variant))
        variant = Fallback(spec, p, c);
      if (variant == previous)
        ++stretches.back().Length;
      else
        stretches.push_back({i, 1, variant});
    }
    // A right-to-left run shows its last stretch leftmost.
    if (rightToLeft) std::reverse(stretches.begin(), stretches.end());
    std::vector<TPlacedGlyph> placed;
    for (const TStretch& s : stretches) {
      const std::u32string_view text = run.substr(s.Start, s.Length);
      const uint32_t variant = s.Variant;
      TShapingFont* shaping = ShapingOf(variant);
      if (!shaping) {
        const size_t first = out.size();
        for (size_t i = 0; i < text.size(); ++i) {
          const uint32_t index = Fonts().FT_Get_Char_Index(FaceOf(variant), text[i]);
          const TGlyphImage* image = Glyph(variant, p.Em, index);
          out.push_back({variant, index, static_cast<uint32_t>(s.Start + i), image ? image->Advance : 0, 0, 0});
        }
        if (rightToLeft) std::reverse(out.begin() + static_cast<ptrdiff_t>(first), out.end());
        continue;
      }
      placed.clear();
      const int32_t em = p.Em;
      const std::function<int32_t(uint32_t)> advance = [this, variant, em](uint32_t glyph) {
        const TGlyphImage* image = Glyph(variant, em, glyph);
        return image ? image->Advance : 0;
      };
      SizeFace(FaceOf(variant), em);
      shaping->Shape(text, rightToLeft, std::all_of(text.begin(), text.end(), IsPlain), em, advance, placed);
      for (const TPlacedGlyph& g : placed)
        out.push_back({variant, g.Glyph, static_cast<uint32_t>(s.Start + std::min<size_t>(g.Cluster, s.Length - 1)),
                       Pixels(g.Advance), Pixels(g.OffsetX), Pixels(g.OffsetY)});
    }
    return true;
  }

 private:
  FT_Face FaceOf(uint32_t variant) const { return files_[variants_[variant].File]->Face; }

  bool Has(uint32_t variant, char32_t c) const { return Fonts().FT_Get_Char_Index(FaceOf(variant), c) != 0; }

  static bool SizeFace(FT_Face face, int32_t em) {
    if (face->size->metrics.y_ppem == em && face->size->metrics.x_ppem == em) return true;
    return Fonts().FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(em)) == 0;
  }

  // The requested font's face, sized; false when none can be had.
  bool Prepare(const TFontSpec& spec, TPrepared& out) {
    const char* lang = CharsetLanguage(spec.Charset);
    out.Key = spec.Name + (spec.Bold ? "\x01" : "\x02") + (spec.Italic ? "\x01" : "\x02") + lang;
    if (auto it = resolved_.find(out.Key); it != resolved_.end()) {
      out.Variant = it->second;
    } else {
      out.Variant = Match(spec, lang, 0);
      resolved_[out.Key] = out.Variant;
    }
    if (out.Variant == kNoFace) return false;
    FT_Face face = FaceOf(out.Variant);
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
    out.Em = static_cast<int32_t>(std::clamp<int64_t>(em, 1, kMaxFontEm));
    return SizeFace(face, out.Em);
  }

  // A face for `c` that the requested font lacks, of the same family, weight
  // and slant as far as fontconfig can keep them; the font's own face (its
  // missing-glyph box) when no installed face has the character.
  uint32_t Fallback(const TFontSpec& spec, const TPrepared& p, char32_t c) {
    std::vector<uint32_t>& found = fallbacks_[p.Key];
    for (uint32_t v : found)
      if (Has(v, c)) return v;
    std::set<char32_t>& missing = missing_[p.Key];
    if (missing.count(c)) return p.Variant;
    const uint32_t v = Match(spec, CharsetLanguage(spec.Charset), c);
    if (v != kNoFace && Has(v, c)) {
      if (std::find(found.begin(), found.end(), v) == found.end()) found.push_back(v);
      return v;
    }
    if (missing.size() >= kMaxMissingCharacters) missing.clear();
    missing.insert(c);
    return p.Variant;
  }

  // fontconfig's best face for the font, covering `c` when it is not 0.
  uint32_t Match(const TFontSpec& spec, const char* lang, char32_t c) {
    uint32_t variant = kNoFace;
    FcPattern* pattern = Fonts().FcPatternCreate();
    if (!pattern) return kNoFace;
    const std::string family = spec.Name.empty() ? "sans-serif" : spec.Name;
    Fonts().FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    // The old dialog face has no metric twin of its own; Arial's (through
    // fontconfig's aliases) is the nearest, taken when the face is missing.
    if (strcasecmp(family.c_str(), "MS Sans Serif") == 0 || strcasecmp(family.c_str(), "Microsoft Sans Serif") == 0)
      Fonts().FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("Arial"));
    Fonts().FcPatternAddInteger(pattern, FC_WEIGHT, spec.Bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    Fonts().FcPatternAddInteger(pattern, FC_SLANT, spec.Italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    Fonts().FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    if (*lang) {
      // The character set asks for a face that covers its script.
      if (FcLangSet* langs = Fonts().FcLangSetCreate()) {
        Fonts().FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>(lang));
        Fonts().FcPatternAddLangSet(pattern, FC_LANG, langs);
        Fonts().FcLangSetDestroy(langs);
      }
    }
    if (c != 0) {
      // Coverage of the character outweighs the family in fontconfig's match.
      if (FcCharSet* chars = Fonts().FcCharSetCreate()) {
        Fonts().FcCharSetAddChar(chars, static_cast<FcChar32>(c));
        Fonts().FcPatternAddCharSet(pattern, FC_CHARSET, chars);
        Fonts().FcCharSetDestroy(chars);
      }
    }
    Fonts().FcConfigSubstitute(config_, pattern, FcMatchPattern);
    Fonts().FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = Fonts().FcFontMatch(config_, pattern, &result);
    if (match) {
      FcChar8* file = nullptr;
      int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
      if (Fonts().FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
        Fonts().FcPatternGetInteger(match, FC_INDEX, 0, &index);
        Fonts().FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
        Fonts().FcPatternGetInteger(match, FC_SLANT, 0, &slant);
        const uint32_t f = OpenFace(reinterpret_cast<const char*>(file), index);
        if (f != kNoFace) variant = VariantOf({f, spec.Bold && weight < FC_WEIGHT_DEMIBOLD,
                                               spec.Italic && slant == FC_SLANT_ROMAN});
      }
      Fonts().FcPatternDestroy(match);
    }
    Fonts().FcPatternDestroy(pattern);
    return variant;
  }

  uint32_t VariantOf(const TVariant& v) {
    for (size_t i = 0; i < variants_.size(); ++i)
      if (variants_[i].File == v.File && variants_[i].Embolden == v.Embolden && variants_[i].Oblique == v.Oblique)
        return static_cast<uint32_t>(i);
    variants_.push_back(v);
    return static_cast<uint32_t>(variants_.size() - 1);
  }

  uint32_t OpenFace(const std::string& file, int index) {
    const std::string key = file + "#" + std::to_string(index);
    if (auto it = fileIds_.find(key); it != fileIds_.end()) return it->second;
    FT_Face face = nullptr;
    if (Fonts().FT_New_Face(library_, file.c_str(), index, &face) != 0 || !FT_IS_SCALABLE(face)) {
      if (face) Fonts().FT_Done_Face(face);
      face = nullptr;
    }
    uint32_t id = kNoFace;
    if (face) {
      auto entry = std::make_unique<TFaceFile>();
      entry->Face = face;
      entry->File = file;
      entry->Index = index;
      files_.push_back(std::move(entry));
      id = static_cast<uint32_t>(files_.size() - 1);
    }
    fileIds_[key] = id;
    return id;
  }

  // The shaping font over the variant's file; null when HarfBuzz cannot
  // read it (its text is then laid out character by character).
  TShapingFont* ShapingOf(uint32_t variant) {
    TFaceFile& file = *files_[variants_[variant].File];
    if (!file.ShapingTried) {
      file.ShapingTried = true;
      file.Shaping = TShapingFont::Open(file.File, file.Index);
    }
    return file.Shaping.get();
  }

  // The rendered glyph `index` of the variant at `em`, from the cache when
  // it is there; null when it cannot be rendered. Valid until the next call.
  const TGlyphImage* Glyph(uint32_t variant, int32_t em, uint32_t index) {
    const auto key = std::make_tuple(variant, em, index);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return &it->second;
    TGlyphImage glyph;
    if (!Render(variants_[variant], em, index, glyph)) return nullptr;
    if (glyphs_.size() >= kMaxCachedGlyphs) glyphs_.clear();
    return &glyphs_.emplace(key, std::move(glyph)).first->second;
  }

  bool Render(const TVariant& variant, int32_t em, uint32_t index, TGlyphImage& glyph) {
    FT_Face f = files_[variant.File]->Face;
    if (!SizeFace(f, em)) return false;
    if (Fonts().FT_Load_Glyph(f, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return false;
    FT_GlyphSlot slot = f->glyph;
    if (variant.Embolden) Fonts().FT_GlyphSlot_Embolden(slot);
    if (variant.Oblique) Fonts().FT_GlyphSlot_Oblique(slot);
    if (Fonts().FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return false;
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
  std::vector<std::unique_ptr<TFaceFile>> files_;
  std::map<std::string, uint32_t> fileIds_;
  std::vector<TVariant> variants_;
  std::map<std::string, uint32_t> resolved_;
  std::map<std::string, std::vector<uint32_t>> fallbacks_;
  std::map<std::string, std::set<char32_t>> missing_;
  std::map<std::tuple<uint32_t, int32_t, uint32_t>, TGlyphImage> glyphs_;
};

}  // namespace

std::unique_ptr<TFontEngine> CreateFreeTypeFontEngine() {
  if (!LoadFontLibraries()) return nullptr;
  auto engine = std::make_unique<TFreeTypeFontEngine>();
  if (!engine->Start()) return nullptr;
  return engine;
}
