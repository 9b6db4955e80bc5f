#include "platform/window/TextEngine.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <utility>

#include <hb.h>
#include <unicode/ubidi.h>
#include <unicode/uchar.h>

#include <QPainter>
#include <QString>
#include <QTextBoundaryFinder>
#include <QTransform>

#include "platform/window/FontFaces.h"

namespace Platform::Windowing {

namespace {

// A line of each script the screen shows: Latin first, colour emoji last.
constexpr const char* ScriptSamples[] = {"Quillora 0123", "مرحبا", "日本語の配信", "한국어", "🌙"};
constexpr QChar Ellipsis(0x2026);
// Device pixels of a line's picture: a line too long for its box is cut to it, but a box may be wider than a screen.
constexpr int MaxPictureWidth = 16384;
constexpr double MaxScale = 8;

// Characters that belong to the one before them (marks, variation selectors, joiners, skin tones, tags).
bool Attaches(char32_t c) {
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing: return true;
    default: break;
    }
    return c == 0x200C || c == 0x200D || (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0xE0020 && c <= 0xE007F);
}

// Drawn by no face of their own: they only steer the shaping of the character before them.
bool Steers(char32_t c) {
    return c == 0x200C || c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF) ||
           (c >= 0xE0020 && c <= 0xE007F);
}

bool Undecided(hb_script_t script) {
    return script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED || script == HB_SCRIPT_UNKNOWN;
}

// A glyph's advance in 64ths of a pixel from its advance in font units, rounded as FreeType scales it (16.16) and
// cut as Qt's font engines take it, so that a line measures what Qt's own layout would.
long Advance26(long units, long size26, double unitsPerEm) {
    const auto upem = static_cast<long>(unitsPerEm);
    const long scale = (size26 * 65536 + upem / 2) / upem;
    const long linear = (units * scale + 32) / 64;
    return linear >> 10;
}

// A stretch of the line in one face, one direction and one script, in UTF-16 units.
struct Run {
    int face = 0;
    int start = 0;
    int end = 0;
    UBiDiLevel level = 0;
    hb_script_t script = HB_SCRIPT_COMMON;
};

struct Shaped {
    std::vector<PlacedGlyph> glyphs;
    double advance = 0;
};

// A position in device pixels as a whole pixel and the quarters of a pixel past it, as glyphs are drawn.
std::pair<int, int> Quarters(double position) {
    int whole = static_cast<int>(std::floor(position));
    int quarters = static_cast<int>(std::lround((position - whole) * 4));
    if (quarters == 4) {
        ++whole;
        quarters = 0;
    }
    return {whole, quarters};
}

// Bidi levels by ICU, faces by the family list, then each run shaped by HarfBuzz and put in visual order.
Shaped Shape(FontFaces& faces, const QString& line, double pixels) {
    Shaped shaped;
    const auto* text = reinterpret_cast<const UChar*>(line.utf16());
    const int length = static_cast<int>(line.size());
    if (length == 0 || faces.FaceCount() == 0) return shaped;
    std::vector<UBiDiLevel> levels(static_cast<std::size_t>(length), 0);
    UErrorCode status = U_ZERO_ERROR;
    if (UBiDi* bidi = ubidi_openSized(length, 0, &status); U_SUCCESS(status)) {
        ubidi_setPara(bidi, text, length, UBIDI_DEFAULT_LTR, nullptr, &status);
        const UBiDiLevel* found = U_SUCCESS(status) ? ubidi_getLevels(bidi, &status) : nullptr;
        if (found && U_SUCCESS(status)) std::copy(found, found + length, levels.begin());
        ubidi_close(bidi);
    }
    hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
    std::vector<Run> runs;
    int previousFace = -1;
    char32_t previous = 0;
    for (int i = 0; i < length;) {
        const int at = i;
        char32_t c = text[i++];
        if (QChar::isHighSurrogate(c) && i < length && QChar::isLowSurrogate(text[i])) c = QChar::surrogateToUcs4(c, text[i++]);
        // A presentation selector after the character asks for the colour emoji or for text.
        char32_t next = i < length ? text[i] : 0;
        if (QChar::isHighSurrogate(next) && i + 1 < length && QChar::isLowSurrogate(text[i + 1])) {
            next = QChar::surrogateToUcs4(next, text[i + 1]);
        }
        int face = -1;
        if (next == 0xFE0F && faces.Emoji() >= 0 && faces.Has(faces.Emoji(), c)) {
            face = faces.Emoji();
        } else if (next == 0xFE0E && faces.FaceFor(c) == faces.Emoji()) {
            face = faces.TextFaceFor(c);
        } else if (previousFace >= 0 && (Steers(c) || (Attaches(c) && faces.Has(previousFace, c)))) {
            face = previousFace;
        } else if (previousFace >= 0 && previous == 0x200D && faces.Has(previousFace, c)) {
            face = previousFace;  // the rest of a joined sequence
        } else {
            // Characters that are text unless asked otherwise (a heart, a digit) go to a text face first.
            face = u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_EMOJI_PRESENTATION) ? faces.FaceFor(c) : faces.TextFaceFor(c);
        }
        if (face < 0) face = faces.FaceFor(c);
        if (face < 0) face = previousFace >= 0 ? previousFace : 0;  // drawn as the face's missing glyph
        const auto script = static_cast<hb_script_t>(hb_unicode_script(unicode, c));
        const UBiDiLevel level = levels[static_cast<std::size_t>(at)];
        Run* run = runs.empty() ? nullptr : &runs.back();
        if (run && run->face == face && run->level == level && (Undecided(script) || Undecided(run->script) || run->script == script)) {
            if (Undecided(run->script)) run->script = script;
            run->end = i;
        } else {
            runs.push_back({face, at, i, level, script});
        }
        previousFace = face;
        previous = c;
    }
    std::vector<UBiDiLevel> runLevels;
    for (const Run& run : runs) runLevels.push_back(run.level);
    std::vector<int32_t> order(runs.size());
    ubidi_reorderVisual(runLevels.data(), static_cast<int32_t>(runs.size()), order.data());
    hb_buffer_t* buffer = hb_buffer_create();
    for (const int32_t r : order) {
        const Run& run = runs[static_cast<std::size_t>(r)];
        const Face& face = faces.At(run.face);
        hb_buffer_clear_contents(buffer);
        hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(text), length, static_cast<unsigned>(run.start),
                            run.end - run.start);
        hb_buffer_set_direction(buffer, run.level & 1 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        hb_buffer_set_script(buffer, Undecided(run.script) ? HB_SCRIPT_COMMON : run.script);
        hb_buffer_set_language(buffer, hb_language_get_default());
        hb_shape(face.shaper, buffer, nullptr, 0);
        unsigned count = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t* position = hb_buffer_get_glyph_positions(buffer, nullptr);
        const double scale = pixels / face.unitsPerEm;
        const long size26 = std::lround(pixels * 64);
        for (unsigned g = 0; g < count; ++g) {
            // The glyph's own advance cut to 64ths of a pixel as FreeType's are, the shaping's adjustment
            // (kerning) rounded to them; a colour picture's own, as it is drawn.
            double advance = 0;
            if (position[g].x_advance == 0) {
                // a hidden glyph (a selector, a joiner) or a mark: no advance of its own
            } else if (face.colour) {
                advance = faces.ColourAdvance(run.face, info[g].codepoint, pixels);
            } else {
                const hb_position_t own = hb_font_get_glyph_h_advance(face.shaper, info[g].codepoint);
                advance = (static_cast<double>(Advance26(own, size26, face.unitsPerEm)) +
                           std::round((position[g].x_advance - own) * scale * 64)) / 64;
            }
            shaped.glyphs.push_back(
                {run.face, info[g].codepoint, shaped.advance + position[g].x_offset * scale, -position[g].y_offset * scale});
            shaped.advance += advance;
        }
    }
    hb_buffer_destroy(buffer);
    return shaped;
}

// Source over, premultiplied: `source` scaled by `coverage` (0 to 255).
inline std::uint32_t Over(std::uint32_t destination, std::uint32_t source, std::uint32_t coverage) {
    const auto scale = [](std::uint32_t pixel, std::uint32_t by) {
        std::uint32_t rb = (pixel & 0xFF00FFu) * by;
        rb = ((rb + ((rb >> 8) & 0xFF00FFu) + 0x800080u) >> 8) & 0xFF00FFu;
        std::uint32_t ag = ((pixel >> 8) & 0xFF00FFu) * by;
        ag = (ag + ((ag >> 8) & 0xFF00FFu) + 0x800080u) & 0xFF00FF00u;
        return rb | ag;
    };
    const std::uint32_t s = coverage == 255 ? source : scale(source, coverage);
    return s + scale(destination, 255 - (s >> 24));
}

}  // namespace

TextEngine::TextEngine() = default;

TextEngine::Entry& TextEngine::Lookup(std::string_view text, double fontSize, double elideWidth) {
    std::string key;
    key.reserve(text.size() + 16);
    key.append(std::to_string(std::lround(fontSize * 4))).push_back('|');
    key.append(std::to_string(std::lround(elideWidth))).push_back('|');
    key.append(text);
    if (const auto it = _index.find(key); it != _index.end()) {
        _entries.splice(_entries.begin(), _entries, it->second);
        return *it->second;
    }
    const double pixels = std::max(1L, std::lround(fontSize));
    QString line = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    // Line breaks would make a second line that a one-line block does not show.
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    Entry entry;
    entry.key = key;
    entry.size = pixels;
    {
        std::lock_guard lock(FontFaces::Mutex());
        FontFaces& faces = FontFaces::Get();
        const LineMetrics metrics = faces.Metrics(pixels);
        entry.ascent = metrics.ascent;
        entry.height = std::ceil(metrics.ascent + metrics.descent);
        Shaped shaped = Shape(faces, line, pixels);
        if (elideWidth >= 0 && shaped.advance > elideWidth + 0.5) {
            // The most whole characters that fit with the ellipsis after them, none when even it does not fit.
            std::vector<qsizetype> cuts;
            QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, line);
            for (qsizetype at = graphemes.toNextBoundary(); at > 0 && at < line.size(); at = graphemes.toNextBoundary()) {
                cuts.push_back(at);
            }
            Shaped best = Shape(faces, QString(Ellipsis), pixels);
            if (best.advance > elideWidth + 0.5) best = {};
            std::size_t low = 0, high = cuts.size();
            while (low < high) {
                const std::size_t middle = (low + high + 1) / 2;
                Shaped tried = Shape(faces, line.left(cuts[middle - 1]) + Ellipsis, pixels);
                if (tried.advance <= elideWidth + 0.5) {
                    low = middle;
                    best = std::move(tried);
                } else {
                    high = middle - 1;
                }
            }
            shaped = std::move(best);
        }
        entry.width = shaped.advance;
        entry.glyphs = std::move(shaped.glyphs);
    }
    _glyphCount += entry.glyphs.size();
    _entries.push_front(std::move(entry));
    _index.emplace(key, _entries.begin());
    while (_entries.size() > 1 && (_entries.size() > Capacity || _glyphCount > GlyphCapacity)) {
        _glyphCount -= _entries.back().glyphs.size();
        _index.erase(_entries.back().key);
        _entries.pop_back();
    }
    return _entries.front();
}

Xaml::Size TextEngine::Measure(std::string_view text, double fontSize) {
    const Entry& entry = Lookup(text, fontSize, -1);
    return {std::ceil(entry.width), entry.height};
}

double TextEngine::Advance(std::string_view text, double fontSize) { return Lookup(text, fontSize, -1).width; }

const TextEngine::Picture& TextEngine::Drawn(const Entry& entry, const QColor& colour, double scale, int quarter) {
    std::string key = entry.key;
    key.push_back('|');
    key.append(std::to_string(colour.rgba())).push_back('|');
    key.append(std::to_string(std::lround(scale * 100))).push_back('|');
    key.push_back(static_cast<char>('0' + quarter));
    if (const auto it = _pictureIndex.find(key); it != _pictureIndex.end()) {
        _pictures.splice(_pictures.begin(), _pictures, it->second);
        return *it->second;
    }
    struct Part {
        GlyphPicture picture;
        int x;
        int y;
    };
    std::vector<Part> parts;
    QRect bounds;
    {
        std::lock_guard lock(FontFaces::Mutex());
        FontFaces& faces = FontFaces::Get();
        for (const PlacedGlyph& glyph : entry.glyphs) {
            const auto [whole, quarters] = Quarters(quarter / 4.0 + glyph.x * scale);
            if (whole > MaxPictureWidth) break;  // beyond any screen
            GlyphPicture picture = faces.Picture(glyph.face, glyph.glyph, entry.size * scale, quarters);
            if (picture.image.isNull()) continue;
            const int x = whole + picture.left;
            const int y = static_cast<int>(std::lround(glyph.y * scale)) - picture.top;
            bounds |= QRect(x, y, picture.image.width(), picture.image.height());
            parts.push_back({std::move(picture), x, y});
        }
    }
    Picture drawn;
    drawn.key = key;
    if (!bounds.isEmpty()) drawn.image = QImage(bounds.size(), QImage::Format_ARGB32_Premultiplied);
    if (!drawn.image.isNull()) {
        drawn.image.fill(Qt::transparent);
        drawn.left = bounds.left();
        drawn.top = bounds.top();
        const std::uint32_t ink = qPremultiply(colour.rgba());
        const std::uint32_t alpha = static_cast<std::uint32_t>(colour.alpha());
        for (const Part& part : parts) {
            const QImage& image = part.picture.image;
            const bool coverage = image.format() == QImage::Format_Alpha8;
            for (int y = 0; y < image.height(); ++y) {
                auto* row = reinterpret_cast<std::uint32_t*>(drawn.image.scanLine(part.y - bounds.top() + y)) + (part.x - bounds.left());
                const uchar* from = image.constScanLine(y);
                for (int x = 0; x < image.width(); ++x) {
                    if (coverage) {
                        if (from[x]) row[x] = Over(row[x], ink, from[x]);
                    } else if (const std::uint32_t pixel = reinterpret_cast<const std::uint32_t*>(from)[x]) {
                        row[x] = Over(row[x], pixel, alpha);  // colour glyphs keep their colours, and the text's opacity
                    }
                }
            }
        }
        drawn.image.setDevicePixelRatio(scale);
    }
    _pictureBytes += static_cast<std::size_t>(drawn.image.sizeInBytes());
    _pictures.push_front(std::move(drawn));
    _pictureIndex.emplace(key, _pictures.begin());
    while (_pictures.size() > 1 && _pictureBytes > PictureBytes) {
        _pictureBytes -= static_cast<std::size_t>(_pictures.back().image.sizeInBytes());
        _pictureIndex.erase(_pictures.back().key);
        _pictures.pop_back();
    }
    return _pictures.front();
}

void TextEngine::Draw(QPainter& painter, std::string_view text, double fontSize, const QRectF& box, const QColor& colour) {
    if (text.empty() || box.width() <= 0) return;
    const Entry& natural = Lookup(text, fontSize, -1);
    const Entry& entry = natural.width > box.width() + 0.5 ? Lookup(text, fontSize, box.width()) : natural;
    if (entry.glyphs.empty()) return;
    const QTransform device = painter.deviceTransform();
    // Glyphs are drawn at the pixels the line takes on the device, up to a size where a picture does as well.
    const bool upright = device.type() <= QTransform::TxScale && device.m11() == device.m22() && device.m11() > 0 &&
                         device.m11() <= MaxScale;
    const QPointF pen = QPointF(box.left(), box.top() + entry.ascent);
    if (!upright) {
        // Rotated, stretched or enlarged far: drawn at the device's own ratio, and transformed as a picture.
        const double scale = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
        const Picture& drawn = Drawn(entry, colour, scale, 0);
        painter.drawImage(pen + QPointF(drawn.left / scale, drawn.top / scale), drawn.image);
        return;
    }
    // On whole device pixels, the pen's fraction in quarters of a pixel as each glyph has it.
    const double scale = device.m11();
    const QPointF at = device.map(pen);
    const auto [x, quarter] = Quarters(at.x());
    const int y = static_cast<int>(std::lround(at.y()));
    const Picture& drawn = Drawn(entry, colour, scale, quarter);
    if (drawn.image.isNull()) return;
    painter.drawImage(device.inverted().map(QPointF(x + drawn.left, y + drawn.top)), drawn.image);
}

void TextEngine::Warm() {
    // At the tiles' sizes: the faces open, HarfBuzz reads their tables and FreeType draws the samples' glyphs.
    for (const double size : {14.0, 12.0}) {
        for (const char* sample : ScriptSamples) {
            const Entry& entry = Lookup(sample, size, -1);
            Drawn(entry, Qt::white, 1.0, 0);
        }
    }
}

}  // namespace Platform::Windowing
