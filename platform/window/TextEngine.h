#pragma once

#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>
#include <QTextLayout>

#include "platform/xaml/TextMeasurer.h"

class QPainter;

namespace Platform::Windowing {

// Lays out single lines with an explicit family list, so that Latin, Arabic, CJK and colour emoji each find
// their Noto face (a plain "Noto Sans" lets fontconfig pick monochrome emoji), and keeps the layouts in a
// bounded cache shared by measuring and painting. One thread per engine: the window's is the UI thread's.
class TextEngine final : public Xaml::Media::TextMeasurer {
public:
    static constexpr std::size_t Capacity = 4096;

    TextEngine();
    Xaml::Size Measure(std::string_view text, double fontSize) override;
    // One line at the box's top left; ended with an ellipsis when wider than the box.
    void Draw(QPainter& painter, std::string_view text, double fontSize, const QRectF& box, const QColor& colour);
    // The advance of a text's start, for a caret.
    double Advance(std::string_view text, double fontSize);
    QFont Font(double fontSize) const;
    // Lays out a line in each script once, so that the faces are found before the first frame needs them. On an
    // engine of its own, any thread: what fontconfig and Qt's font database find is shared by all threads, the
    // font engines themselves are not.
    void Warm();
    // One layout of the scripts the screen shows, at the tiles' sizes, each call: it makes the calling thread's
    // font engines for that script and size. False once all are made.
    bool WarmNext();
    // Fontconfig's own set-up (reading its configuration, 5 ms and more), once per process. Every engine waits for
    // it before its first layout, so that it may run early on a thread of its own and no two threads read the
    // configuration at once.
    static void SetUpFontconfig();
    // Then finds which characters only the emoji face holds (four face look-ups, 1 ms), for any thread's engine.
    static void SetUpFaces();
    std::size_t CachedCount() const { return _entries.size(); }

private:
    // A laid-out stretch of a line, drawn at its own offset from the line's start.
    struct Piece {
        std::shared_ptr<const QTextLayout> layout;
        double x = 0;
        double baselineShift = 0;
    };
    struct Entry {
        std::string key;
        std::vector<Piece> pieces;
        double width = 0;
        double height = 0;
    };
    Entry& Lookup(std::string_view text, double fontSize, double elideWidth);
    std::shared_ptr<const QTextLayout> Emoji(const QString& text, const QFont& font);

    std::size_t _warmed = 0;
    std::list<Entry> _entries;
    std::unordered_map<std::string, std::list<Entry>::iterator> _index;
    // Colour emoji laid out on their own, by font size and text: Qt keeps no metrics of colour glyphs, so each
    // layout that holds one decodes its picture again.
    std::unordered_map<std::string, std::shared_ptr<const QTextLayout>> _emoji;
};

}  // namespace Platform::Windowing
