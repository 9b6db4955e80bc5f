#pragma once

#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <QColor>
#include <QImage>
#include <QRectF>

#include "platform/window/FontFaces.h"
#include "platform/xaml/TextMeasurer.h"

class QPainter;

namespace Platform::Windowing {

// Lays out single lines with an explicit family list, so that Latin, Arabic, CJK and colour emoji each find
// their Noto face, and keeps the layouts in a bounded cache shared by measuring and painting. The faces, shaped
// by HarfBuzz and drawn by FreeType, are every thread's: nothing waits for Qt's font database or makes font
// engines per thread. One thread per engine: the window's is the UI thread's.
class TextEngine final : public Xaml::Media::TextMeasurer {
public:
    static constexpr std::size_t Capacity = 4096;
    // Glyphs the kept layouts may hold in all: a few very long lines take the place of many short ones.
    static constexpr std::size_t GlyphCapacity = 1u << 18;
    // Pictures of drawn lines kept, in bytes.
    static constexpr std::size_t PictureBytes = 24u << 20;

    TextEngine();
    Xaml::Size Measure(std::string_view text, double fontSize) override;
    // One line at the box's top left; ended with an ellipsis when wider than the box.
    void Draw(QPainter& painter, std::string_view text, double fontSize, const QRectF& box, const QColor& colour);
    // The advance of a text's start, for a caret.
    double Advance(std::string_view text, double fontSize);
    // Opens the faces and lays out a line of each script the screen shows, so that the first frame finds them
    // ready. Any thread: the faces are shared.
    void Warm();
    std::size_t CachedCount() const { return _entries.size(); }
    std::size_t CachedGlyphs() const { return _glyphCount; }

private:
    struct Entry {
        std::string key;
        std::vector<PlacedGlyph> glyphs;
        double size = 0;
        double width = 0;
        double height = 0;
        double ascent = 0;
    };
    // A line drawn in one colour at one scale (the image's device pixel ratio), `left` and `top` device pixels from
    // its pen at the baseline.
    struct Picture {
        std::string key;
        QImage image;
        int left = 0;
        int top = 0;
    };
    Entry& Lookup(std::string_view text, double fontSize, double elideWidth);
    const Picture& Drawn(const Entry& entry, const QColor& colour, double scale, int quarter);

    std::list<Entry> _entries;
    std::unordered_map<std::string, std::list<Entry>::iterator> _index;
    std::size_t _glyphCount = 0;
    std::list<Picture> _pictures;
    std::unordered_map<std::string, std::list<Picture>::iterator> _pictureIndex;
    std::size_t _pictureBytes = 0;
};

}  // namespace Platform::Windowing
