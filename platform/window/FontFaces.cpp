/*
 * Finds a face for each character and turns glyphs into pictures that are kept for reuse. The
 * constructor opens what fontconfig matches for the family list; a character none of those faces
 * has goes through a sorted fallback list, which may open one more face. Callers hand the face
 * number back for metrics, advances and pictures, and since faces are appended and not removed, a
 * number stays valid. The caches and FreeType's size, transform and glyph slot of each face are
 * shared state changed without locking here, so callers hold the mutex throughout.
 */
#include "platform/window/FontFaces.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

namespace Platform::Windowing {

namespace {

// Faces fontconfig may add for characters none of the families has (then no more are opened); characters whose
// face was chosen, and glyph pictures by number and bytes, kept until they start again.
constexpr std::size_t FaceCapacity = 48;
constexpr std::size_t ChosenCapacity = 4096;
constexpr std::size_t PictureCapacity = 8192;
constexpr std::size_t PictureBytes = 32u << 20;

// The caller owns the returned pattern and destroys it. Both substitutions have to run before a
// match or a sort, as fontconfig expects the configuration's rules and the defaults to be filled
// in already.
FcPattern* Request(const char* family) {
    FcPattern* request = FcPatternCreate();
    FcPatternAddString(request, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcConfigSubstitute(nullptr, request, FcMatchPattern);
    FcDefaultSubstitute(request);
    return request;
}

}  // namespace

std::mutex& FontFaces::Mutex() {
    static std::mutex mutex;
    return mutex;
}

FontFaces& FontFaces::Get() {
    // Never destroyed: threads may still draw while the statics go.
    static FontFaces* faces = new FontFaces();
    return *faces;
}

FontFaces::FontFaces() {
    FcInit();
    // With a null library Open() refuses every file, so the list stays empty and lookups answer
    // -1.
    if (FT_Init_FreeType(&_library) != 0) _library = nullptr;
    for (std::size_t f = 0; f < std::size(FontFamilies); ++f) {
        FcPattern* request = Request(FontFamilies[f]);
        FcResult result;
        // fontconfig answers with its nearest font even when the family is not installed, hence
        // the comparison of names below.
        FcPattern* face = FcFontMatch(nullptr, request, &result);
        FcPatternDestroy(request);
        if (!face) continue;
        FcChar8* family = nullptr;
        FcChar8* file = nullptr;
        int index = 0;
        FcCharSet* charset = nullptr;
        // Another family in a later one's place would only repeat what the list already has.
        const bool same = FcPatternGetString(face, FC_FAMILY, 0, &family) == FcResultMatch &&
                          FcStrCmpIgnoreCase(family, reinterpret_cast<const FcChar8*>(FontFamilies[f])) == 0;
        if ((same || _faces.empty()) && FcPatternGetString(face, FC_FILE, 0, &file) == FcResultMatch) {
            FcPatternGetInteger(face, FC_INDEX, 0, &index);
            FcPatternGetCharSet(face, FC_CHARSET, 0, &charset);
            if (Open(reinterpret_cast<const char*>(file), index, charset) >= 0) {
                // The pattern is kept because the character set handed to Open() belongs to it;
                // destroying it would leave the face with a dangling pointer.
                _matched.push_back(face);
                continue;
            }
        }
        FcPatternDestroy(face);
    }
    // Fixed before any fallback is opened: later faces get higher numbers and stay out of the
    // loops over the families.
    _families = _faces.size();
    for (std::size_t f = 0; f < _families && _emoji < 0; ++f) {
        if (_faces[f]->colour) _emoji = static_cast<int>(f);
    }
}

// Returns the face's number, or -1 when it cannot be opened. A file and index already open gives
// the existing number, even at capacity, so two characters with the same fallback share one face.
int FontFaces::Open(const std::string& file, int index, const _FcCharSet* charset) {
    for (std::size_t i = 0; i < _faces.size(); ++i) {
        if (_faces[i]->file == file && _faces[i]->index == index) return static_cast<int>(i);
    }
    if (!_library || _faces.size() >= FaceCapacity + std::size(FontFamilies)) return -1;
    FT_Face outline = nullptr;
    if (FT_New_Face(_library, file.c_str(), index, &outline) != 0) return -1;
    hb_blob_t* blob = hb_blob_create_from_file_or_fail(file.c_str());
    if (!blob) {
        FT_Done_Face(outline);
        return -1;
    }
    hb_face_t* shaped = hb_face_create(blob, static_cast<unsigned>(index));
    // hb_face_create holds its own reference to the blob, as hb_font_create does to the face
    // below, so ours are dropped at once.
    hb_blob_destroy(blob);
    auto face = std::make_unique<Face>();
    face->file = file;
    face->index = index;
    face->outline = outline;
    face->charset = charset;
    face->unitsPerEm = std::max(1u, hb_face_get_upem(shaped));
    face->shaper = hb_font_create(shaped);
    hb_face_destroy(shaped);
    const int units = static_cast<int>(face->unitsPerEm);
    hb_font_set_scale(face->shaper, units, units);
    // Only faces made of fixed colour bitmaps count as colour; a scalable one is drawn from its
    // outlines. The tallest strike wins: of 64 and 128 rows, 128 is taken.
    if (FT_HAS_COLOR(outline) && !FT_IS_SCALABLE(outline) && outline->num_fixed_sizes > 0) {
        face->colour = true;
        for (int s = 0; s < outline->num_fixed_sizes; ++s) {
            const double rows = outline->available_sizes[s].height;
            if (rows > face->strikeRows) {
                face->strikeRows = rows;
                face->strike = s;
            }
        }
    }
    _faces.push_back(std::move(face));
    return static_cast<int>(_faces.size() - 1);
}

bool FontFaces::Has(int face, char32_t c) const {
    const Face& f = At(face);
    if (f.charset) return FcCharSetHasChar(const_cast<FcCharSet*>(f.charset), c);
    return FT_Get_Char_Index(f.outline, c) != 0;
}

int FontFaces::FaceFor(char32_t c) {
    for (std::size_t f = 0; f < _families; ++f) {
        if (Has(static_cast<int>(f), c)) return static_cast<int>(f);
    }
    // Looked up after the families, so it holds just the characters they lack, including those
    // with no face at all (-1), which spares another walk of the fallbacks.
    if (const auto it = _chosen.find(c); it != _chosen.end()) return it->second;
    if (!_fallbacks && !_faces.empty()) {
        FcPattern* request = Request(FontFamilies[0]);
        FcResult result;
        // Trimmed to fonts that add characters to those before them. The set is kept, since faces
        // opened from it point at its character sets.
        _fallbacks = FcFontSort(nullptr, request, FcTrue, nullptr, &result);
        FcPatternDestroy(request);
    }
    int chosen = -1;
    for (int i = 0; _fallbacks && i < _fallbacks->nfont && chosen < 0; ++i) {
        FcPattern* font = _fallbacks->fonts[i];
        FcCharSet* charset = nullptr;
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) != FcResultMatch || !FcCharSetHasChar(charset, c)) continue;
        if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) continue;
        FcPatternGetInteger(font, FC_INDEX, 0, &index);
        // A font that fails to open leaves -1, and the loop goes on to the next.
        chosen = Open(reinterpret_cast<const char*>(file), index, charset);
    }
    if (_chosen.size() >= ChosenCapacity) _chosen.clear();
    _chosen.emplace(c, chosen);
    return chosen;
}

int FontFaces::TextFaceFor(char32_t c) {
    for (std::size_t f = 0; f < _families; ++f) {
        if (!_faces[f]->colour && Has(static_cast<int>(f), c)) return static_cast<int>(f);
    }
    const int chosen = FaceFor(c);
    return chosen >= 0 && !At(chosen).colour ? chosen : -1;
}

LineMetrics FontFaces::Metrics(double pixels) {
    if (_faces.empty() || !FT_IS_SCALABLE(_faces.front()->outline)) return {pixels * 0.8, pixels * 0.2};
    // The face's own line, unrounded: the text is not hinted.
    const FT_Face face = _faces.front()->outline;
    const double scale = pixels / std::max<FT_UShort>(1, face->units_per_EM);
    // FreeType's descender is negative below the baseline; the sign is turned so that ascent plus
    // descent is the line's height.
    return {face->ascender * scale, -face->descender * scale};
}

double FontFaces::ColourAdvance(int face, std::uint32_t glyph, double pixels) {
    const Face& f = At(face);
    if (!f.colour || f.strikeRows <= 0 || FT_Select_Size(f.outline, f.strike) != 0 ||
        FT_Load_Glyph(f.outline, glyph, FT_LOAD_COLOR | FT_LOAD_BITMAP_METRICS_ONLY) != 0) {
        return 0;
    }
    (void)glyph;
    // The strike's widest advance, in 64ths of a pixel, is used for every glyph; the load above
    // only gives 0 for one that cannot be loaded. With 128 rows and 8704 (136 pixels), 16 pixels
    // gives 17.
    return f.outline->size->metrics.max_advance / 64.0 * pixels / f.strikeRows;
}

GlyphPicture FontFaces::Picture(int face, std::uint32_t glyph, double pixels, int quarter) {
    const Face& f = At(face);
    if (f.colour) quarter = 0;  // drawn from whole pixels of its strike
    // In 64ths of a pixel, held to 18 bits so that it cannot spill into the quarter's bits: 14
    // pixels is 896. The key has 12 bits of face, 2 of quarter, 18 of size and 32 of glyph.
    const auto size = static_cast<std::uint64_t>(std::clamp<long>(std::lround(pixels * 64), 1, (1 << 18) - 1));
    const GlyphKey key{(static_cast<std::uint64_t>(face & 0xFFF) << 52) | (static_cast<std::uint64_t>(quarter & 3) << 50) |
                       (size << 32) | glyph};
    if (const auto it = _pictures.find(key); it != _pictures.end()) return it->second;
    GlyphPicture picture;
    FT_Face outline = f.outline;
    FT_GlyphSlot slot = nullptr;
    if (f.colour) {
        if (FT_Select_Size(outline, f.strike) == 0 && FT_Load_Glyph(outline, glyph, FT_LOAD_COLOR) == 0) slot = outline->glyph;
    } else if (FT_Set_Char_Size(outline, 0, static_cast<FT_F26Dot6>(size), 72, 72) == 0) {
        // The pen is in 64ths of a pixel: quarter 3 gives 48, three quarters of a pixel.
        FT_Vector pen{quarter * 16, 0};
        FT_Set_Transform(outline, nullptr, &pen);
        if (FT_Load_Glyph(outline, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP | FT_LOAD_COLOR) == 0 &&
            FT_Render_Glyph(outline->glyph, FT_RENDER_MODE_NORMAL) == 0) {
            slot = outline->glyph;
        }
        // The transform stays with the face, so leaving it set would shift glyphs loaded later.
        FT_Set_Transform(outline, nullptr, nullptr);
    }
    if (slot && slot->bitmap.width > 0 && slot->bitmap.rows > 0) {
        const FT_Bitmap& bitmap = slot->bitmap;
        const int width = static_cast<int>(bitmap.width);
        const int rows = static_cast<int>(bitmap.rows);
        if (bitmap.pixel_mode == FT_PIXEL_MODE_BGRA) {
            // FreeType's BGRA is premultiplied, as QImage's ARGB32 lies in memory on this byte order.
            QImage strike(bitmap.buffer, width, rows, bitmap.pitch, QImage::Format_ARGB32_Premultiplied);
            // A colour glyph rendered from a scalable face already has the wanted size, so only
            // strikes are scaled: 136 by 128 at 16 pixels becomes 17 by 16.
            const double scale = f.colour && f.strikeRows > 0 ? pixels / f.strikeRows : 1.0;
            if (scale == 1.0) {
                // The image only wraps the glyph slot's buffer, which the next load overwrites, so
                // the pixels are copied out.
                picture.image = strike.copy();
            } else {
                picture.image = strike.scaled(std::max(1, static_cast<int>(std::lround(width * scale))),
                                              std::max(1, static_cast<int>(std::lround(rows * scale))),
                                              Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            }
            picture.left = static_cast<int>(std::lround(slot->bitmap_left * scale));
            picture.top = static_cast<int>(std::lround(slot->bitmap_top * scale));
        } else if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
            picture.image = QImage(width, rows, QImage::Format_Alpha8);
            for (int y = 0; y < rows; ++y) {
                // Row by row, because QImage pads its lines to 4 bytes and FreeType's pitch may
                // differ.
                std::memcpy(picture.image.scanLine(y), bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch,
                            static_cast<std::size_t>(width));
            }
            picture.left = slot->bitmap_left;
            picture.top = slot->bitmap_top;
        }
    }
    // Everything goes at once, and the byte count with it. Pictures already returned survive,
    // since QImage shares its pixels by reference count.
    if (_pictures.size() >= PictureCapacity || _pictureBytes > PictureBytes) {
        _pictures.clear();
        _pictureBytes = 0;
    }
    _pictureBytes += static_cast<std::size_t>(picture.image.sizeInBytes());
    // Empty pictures are stored too, so white space and glyphs that failed are not tried again on
    // each draw.
    _pictures.emplace(key, picture);
    return picture;
}

}  // namespace Platform::Windowing
