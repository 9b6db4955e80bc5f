#include "platform/window/TextEngine.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include <fontconfig/fontconfig.h>

#include <QFontMetricsF>
#include <QPainter>
#include <QStringList>
#include <QTextLine>

namespace Platform::Windowing {

namespace {

constexpr const char* Families[] = {"Noto Sans", "Noto Sans Arabic", "Noto Sans CJK SC", "Noto Color Emoji", "DejaVu Sans"};
constexpr std::size_t EmojiFamily = 3;
constexpr std::size_t EmojiCapacity = 512;
// A line of each script the screen shows: Latin first, colour emoji last.
constexpr const char* ScriptSamples[] = {"Quillora 0123", "مرحبا", "日本語の配信", "한국어", "🌙"};

// What each family's face holds, as fontconfig finds the face for the family name alone: the same look-up that
// Qt's fallback makes before it loads a face for a character. Where a family is missing, nothing counts as emoji.
struct Coverage {
    FcPattern* faces[EmojiFamily + 1] = {};

    static const Coverage& Get() {
        static const Coverage coverage;
        return coverage;
    }
    bool Has(std::size_t family, char32_t c) const {
        FcCharSet* set = nullptr;
        return faces[family] && FcPatternGetCharSet(faces[family], FC_CHARSET, 0, &set) == FcResultMatch &&
               FcCharSetHasChar(set, c);
    }
    // Drawn from the emoji face wherever it stands: none of the families before it has it.
    bool OnlyEmoji(char32_t c) const {
        for (std::size_t f = 0; f < EmojiFamily; ++f) {
            if (!faces[f] || Has(f, c)) return false;
        }
        return Has(EmojiFamily, c);
    }

private:
    Coverage() {
        TextEngine::SetUpFontconfig();
        for (std::size_t f = 0; f <= EmojiFamily; ++f) {
            FcPattern* request = FcPatternCreate();
            FcPatternAddString(request, FC_FAMILY, reinterpret_cast<const FcChar8*>(Families[f]));
            FcResult result;
            FcPattern* face = FcFontMatch(nullptr, request, &result);
            FcPatternDestroy(request);
            // Another family in its place would say nothing about the family asked for.
            FcChar8* family = nullptr;
            if (face && FcPatternGetString(face, FC_FAMILY, 0, &family) == FcResultMatch &&
                FcStrCmpIgnoreCase(family, reinterpret_cast<const FcChar8*>(Families[f])) == 0) {
                faces[f] = face;
            } else if (face) {
                FcPatternDestroy(face);
            }
        }
    }
};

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

bool Reorders(char32_t c) {
    switch (QChar::direction(c)) {
    case QChar::DirR:
    case QChar::DirAL:
    case QChar::DirAN:
    case QChar::DirLRE:
    case QChar::DirLRO:
    case QChar::DirRLE:
    case QChar::DirRLO:
    case QChar::DirPDF:
    case QChar::DirLRI:
    case QChar::DirRLI:
    case QChar::DirFSI:
    case QChar::DirPDI: return true;
    default: return false;
    }
}

// A line cut where its colour emoji begin and end, or nothing when it holds none or a cut could change what is
// drawn: in right to left text the visual order is no longer the text's order. A mark, joiner or selector stays in
// the piece of the character before it. The emoji face shares no kerning with the faces beside it, so the pieces'
// glyphs and advances are the whole line's.
std::vector<std::pair<QString, bool>> CutAtEmoji(const QString& line) {
    const std::u32string text = line.toStdU32String();
    const auto& coverage = Coverage::Get();
    std::vector<std::pair<QString, bool>> pieces;
    std::size_t start = 0;
    bool emoji = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        if (Reorders(c)) return {};
        const bool joined = i > 0 && (text[i - 1] == 0x200D || text[i - 1] == 0x200C);
        const bool now = Attaches(c) || joined ? emoji : coverage.OnlyEmoji(c);
        if (now != emoji && i > start) {
            pieces.emplace_back(QString::fromStdU32String(text.substr(start, i - start)), emoji);
            start = i;
        }
        emoji = now;
    }
    pieces.emplace_back(QString::fromStdU32String(text.substr(start)), emoji);
    const bool any = std::any_of(pieces.begin(), pieces.end(), [](const auto& p) { return p.second; });
    return any ? pieces : std::vector<std::pair<QString, bool>>{};
}

std::unique_ptr<QTextLayout> LayOut(const QString& text, const QFont& font) {
    auto layout = std::make_unique<QTextLayout>(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    if (line.isValid()) line.setLineWidth(1e6);
    layout->endLayout();
    return layout;
}

}  // namespace

TextEngine::TextEngine() = default;

void TextEngine::SetUpFontconfig() {
    // A caller that comes while another thread sets up waits for it.
    static std::once_flag once;
    std::call_once(once, [] { FcInit(); });
}

void TextEngine::SetUpFaces() {
    SetUpFontconfig();
    Coverage::Get();
}

QFont TextEngine::Font(double fontSize) const {
    QFont font;
    QStringList families;
    for (const char* family : Families) families.push_back(QString::fromLatin1(family));
    font.setFamilies(families);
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
    entry.height = std::ceil(primary.height());
    // Fallback faces have ascents of their own; one baseline for every script keeps a row's texts in line.
    const auto place = [&](std::shared_ptr<const QTextLayout> layout, double x) {
        const QTextLine textLine = layout->lineAt(0);
        entry.pieces.push_back({std::move(layout), x, textLine.isValid() ? primary.ascent() - textLine.ascent() : 0});
        return textLine;
    };
    const auto pieces = elideWidth < 0 ? CutAtEmoji(line) : std::vector<std::pair<QString, bool>>{};
    if (pieces.empty()) {
        const QTextLine textLine = place(LayOut(line, font), 0);
        entry.width = textLine.isValid() ? textLine.naturalTextWidth() : 0;
    } else {
        double x = 0;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            const auto& [piece, emoji] = pieces[i];
            const QTextLine textLine = place(emoji ? Emoji(piece, font) : LayOut(piece, font), x);
            if (!textLine.isValid()) continue;
            // Within the line a piece takes its whole advance; the line's width ends where its last glyph does.
            entry.width = x + (i + 1 == pieces.size() ? textLine.naturalTextWidth() : textLine.horizontalAdvance());
            x += textLine.horizontalAdvance();
        }
    }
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
    for (const Piece& piece : entry.pieces) piece.layout->draw(&painter, box.topLeft() + QPointF(piece.x, piece.baselineShift));
}

std::shared_ptr<const QTextLayout> TextEngine::Emoji(const QString& text, const QFont& font) {
    std::string key = std::to_string(font.pixelSize());
    key.push_back('|');
    key.append(text.toStdString());
    if (const auto it = _emoji.find(key); it != _emoji.end()) return it->second;
    // Laid-out lines keep theirs; the next emoji are laid out afresh.
    if (_emoji.size() >= EmojiCapacity) _emoji.clear();
    std::shared_ptr<const QTextLayout> layout = LayOut(text, font);
    _emoji.emplace(std::move(key), layout);
    return layout;
}

bool TextEngine::WarmNext() {
    // Latin is made by the first screen's own texts; the tiles' names are 14 px, their titles and counts 12.
    constexpr std::size_t scripts = std::size(ScriptSamples) - 1;
    if (_warmed >= 2 * scripts) return false;
    Measure(ScriptSamples[1 + _warmed % scripts], _warmed < scripts ? 14 : 12);
    ++_warmed;
    return true;
}

void TextEngine::Warm() {
    // At the size of the tiles' names; the fallback families found do not depend on the size. Emoji are left out:
    // they are laid out on their own, in the Latin line's fallbacks, and their faces are each thread's own.
    for (std::size_t i = 0; i + 1 < std::size(ScriptSamples); ++i) Measure(ScriptSamples[i], 14);
}

}  // namespace Platform::Windowing
