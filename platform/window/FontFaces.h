#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include <QImage>

struct FT_FaceRec_;
struct FT_LibraryRec_;
struct hb_font_t;
struct _FcCharSet;
struct _FcPattern;
struct _FcFontSet;

namespace Platform::Windowing {

// Latin, Arabic, CJK, colour emoji, then a face with wide coverage: with plain "Noto Sans" fontconfig picks
// monochrome emoji and another font for Arabic.
inline constexpr const char* FontFamilies[] = {"Noto Sans", "Noto Sans Arabic", "Noto Sans CJK SC", "Noto Color Emoji",
                                               "DejaVu Sans"};

// One font file's face: FreeType draws its glyphs, HarfBuzz shapes with it.
struct Face {
    std::string file;
    int index = 0;
    FT_FaceRec_* outline = nullptr;
    // Scaled to the face's own units, so that the advances found hold at every size.
    hb_font_t* shaper = nullptr;
    const _FcCharSet* charset = nullptr;  // the pattern's, kept as long as the face
    double unitsPerEm = 1000;
    // Colour bitmaps at one size (colour emoji): drawn scaled from it, a pixel size to each of its rows.
    bool colour = false;
    int strike = 0;
    double strikeRows = 0;
};

// A glyph's picture at one size: coverage (Alpha8) or colour (ARGB32, premultiplied), placed from the pen at the
// baseline: `left` pixels to the right, `top` pixels up.
struct GlyphPicture {
    QImage image;
    int left = 0;
    int top = 0;
};

// A glyph placed on a line, in pixels from the line's start on its baseline.
struct PlacedGlyph {
    int face = 0;
    std::uint32_t glyph = 0;
    double x = 0;
    double y = 0;
};

// The primary face's line at one size, in pixels.
struct LineMetrics {
    double ascent = 0;
    double descent = 0;
};

// The faces of the family list and those fontconfig finds for the characters none of them has, shared by every
// thread: fontconfig, FreeType and HarfBuzz need no application, no font database and no engine per thread.
// Everything but Get() is called with Mutex() held.
class FontFaces {
public:
    // The faces of the families, in order; a missing family is left out, the first one's stand-in is kept.
    static FontFaces& Get();
    static std::mutex& Mutex();

    // The face that draws `c`, the first of the families that has it, else fontconfig's choice; -1 when none has it.
    int FaceFor(char32_t c);
    // The same, passing over colour faces (for a character asked for as text); -1 when only they have it.
    int TextFaceFor(char32_t c);
    // The colour emoji family's face, or -1.
    int Emoji() const { return _emoji; }
    bool Has(int face, char32_t c) const;
    const Face& At(int face) const { return *_faces[static_cast<std::size_t>(face)]; }
    LineMetrics Metrics(double pixels);
    // A colour glyph's advance at `pixels`: its picture's, scaled as the picture is.
    double ColourAdvance(int face, std::uint32_t glyph, double pixels);
    // At `pixels` with the pen `quarter` quarters of a pixel to the right of a whole pixel. Empty when it draws
    // nothing (white space) or the face cannot draw it.
    GlyphPicture Picture(int face, std::uint32_t glyph, double pixels, int quarter);
    std::size_t FaceCount() const { return _faces.size(); }

private:
    FontFaces();
    int Open(const std::string& file, int index, const _FcCharSet* charset);
    struct GlyphKey {
        std::uint64_t packed;
        bool operator==(const GlyphKey&) const = default;
    };
    struct GlyphKeyHash {
        std::size_t operator()(const GlyphKey& k) const { return std::hash<std::uint64_t>()(k.packed); }
    };

    FT_LibraryRec_* _library = nullptr;
    std::vector<std::unique_ptr<Face>> _faces;
    std::vector<_FcPattern*> _matched;  // the families' patterns, which hold their faces' character sets
    std::size_t _families = 0;  // the first faces are the families'
    int _emoji = -1;
    _FcFontSet* _fallbacks = nullptr;  // sorted once, when a character first needs it
    std::unordered_map<char32_t, int> _chosen;
    std::unordered_map<GlyphKey, GlyphPicture, GlyphKeyHash> _pictures;
    std::size_t _pictureBytes = 0;
};

}  // namespace Platform::Windowing
