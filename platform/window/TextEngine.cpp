#include "platform/window/TextEngine.h"

#include <cmath>
#include <mutex>

#include <fontconfig/fontconfig.h>

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLine>

namespace Platform::Windowing {

TextEngine::TextEngine() = default;

void TextEngine::SetUpFontconfig() {
    // A caller that comes while another thread sets up waits for it.
    static std::once_flag once;
    std::call_once(once, [] { FcInit(); });
}

QFont TextEngine::Font(double fontSize) const {
    QFont font;
    font.setFamilies({QStringLiteral("Noto Sans"), QStringLiteral("Noto Sans Arabic"), QStringLiteral("Noto Sans CJK SC"),
                      QStringLiteral("Noto Color Emoji"), QStringLiteral("DejaVu Sans")});
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(fontSize))));
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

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
    SetUpFontconfig();
    const QFont font = Font(fontSize);
    QString line = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    // Line breaks would make a second line that a one-line block does not show.
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QFontMetricsF primary(font);
    if (elideWidth >= 0 && primary.horizontalAdvance(line) > elideWidth + 0.5) {
        line = primary.elidedText(line, Qt::ElideRight, elideWidth);
    }
    Entry entry;
    entry.key = key;
    entry.layout = std::make_unique<QTextLayout>(line, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    entry.layout->setTextOption(option);
    entry.layout->setCacheEnabled(true);
    entry.layout->beginLayout();
    QTextLine textLine = entry.layout->createLine();
    if (textLine.isValid()) textLine.setLineWidth(1e6);
    entry.layout->endLayout();
    entry.width = textLine.isValid() ? textLine.naturalTextWidth() : 0;
    entry.height = std::ceil(primary.height());
    // Fallback faces have ascents of their own; one baseline for every script keeps a row's texts in line.
    entry.baselineShift = textLine.isValid() ? primary.ascent() - textLine.ascent() : 0;
    _entries.push_front(std::move(entry));
    _index.emplace(key, _entries.begin());
    while (_entries.size() > Capacity) {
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

void TextEngine::Draw(QPainter& painter, std::string_view text, double fontSize, const QRectF& box, const QColor& colour) {
    if (text.empty() || box.width() <= 0) return;
    const Entry& natural = Lookup(text, fontSize, -1);
    const Entry& entry = natural.width > box.width() + 0.5 ? Lookup(text, fontSize, box.width()) : natural;
    painter.setPen(colour);
    entry.layout->draw(&painter, box.topLeft() + QPointF(0, entry.baselineShift));
}

void TextEngine::Warm() {
    // At the size of the tiles' names; the fallback families found do not depend on the size.
    for (const char* sample : {"Quillora 0123", "مرحبا", "日本語の配信", "한국어", "\xF0\x9F\x8E\xAE\xE2\x9C\xA8"})
        Measure(sample, 14);
}

}  // namespace Platform::Windowing
