#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <QTextLayout>
#include <QTextLine>

#include "platform/window/FontFaces.h"
#include "platform/window/TextEngine.h"
#include "tests/platform/window/WindowFixture.h"

namespace {

using Platform::Windowing::FontFaces;
using Platform::Windowing::TextEngine;

// The line as Qt's own layout of the same families draws it, on the primary face's baseline: the reference for
// where the engine's glyphs go.
struct WholeLine {
    std::unique_ptr<QTextLayout> layout;
    double width = 0;
    double baselineShift = 0;

    WholeLine(const std::string& text, const QFont& font) {
        layout = std::make_unique<QTextLayout>(QString::fromStdString(text), font);
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        layout->setTextOption(option);
        layout->beginLayout();
        QTextLine line = layout->createLine();
        line.setLineWidth(1e6);
        layout->endLayout();
        width = line.naturalTextWidth();
        baselineShift = QFontMetricsF(font).ascent() - line.ascent();
    }
};

const QColor Page(20, 22, 34);
const QRectF Box(3.3, 2.6, 380, 30);

QImage Blank(double ratio = 1) {
    QImage image(static_cast<int>(400 * ratio), static_cast<int>(36 * ratio), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Page);
    return image;
}

QImage Drawn(TextEngine& engine, const std::string& text, double size, const QRectF& box = Box, double ratio = 1) {
    QImage image = Blank(ratio);
    QPainter painter(&image);
    engine.Draw(painter, text, size, box, Qt::white);
    return image;
}

QImage DrawnWhole(const WholeLine& line) {
    QImage image = Blank();
    QPainter painter(&image);
    painter.setPen(Qt::white);
    line.layout->draw(&painter, Box.topLeft() + QPointF(0, line.baselineShift));
    return image;
}

bool HasColour(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 80) return true;
        }
    }
    return false;
}

// The pixels that differ from the page, in device pixels.
QRect Ink(const QImage& image) {
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) != Page) ink |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

// How much ink the columns from `from` to `to` hold.
long InkIn(const QImage& image, int from, int to) {
    long ink = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = std::max(0, from); x < std::min(to, image.width()); ++x) ink += image.pixelColor(x, y).lightness() - Page.lightness();
    }
    return ink;
}

// The same families as a Qt font: Qt's own layout of a line is the reference.
QFont Font(double size) {
    QFont font;
    QStringList families;
    for (const char* family : Platform::Windowing::FontFamilies) families.push_back(QString::fromLatin1(family));
    font.setFamilies(families);
    font.setPixelSize(static_cast<int>(size));
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

struct Line {
    const char* text;
    bool colour;  // holds an emoji that only the colour face has
    bool likeQt;  // Qt shapes it alike: Qt leaves Arabic's cursive positioning out
};

class TextEngineLineTest : public ::testing::TestWithParam<Line> {
protected:
    static void SetUpTestSuite() { WindowTests::Backend(); }  // Qt's application, as the engine always has it
};

// Emoji in lines of every script, at a line's start, middle and end, in sequences that join, modify or pair,
// and lines where they stand beside a mark, a joiner, right to left text or trailing white space.
INSTANTIATE_TEST_SUITE_P(
    Lines, TextEngineLineTest,
    ::testing::Values(Line{"Late night talk \xF0\x9F\x8D\x80", true, true}, Line{"Zed\xE2\x9C\xA8", true, true},
                      Line{"\xE8\x8A\xB1\xE8\x8A\xB1\xF0\x9F\x8C\xB8", true, true},
                      Line{"\xE4\xBB\x8A\xE6\x99\x9A\xE4\xB8\x8A\xE5\x88\x86 \xF0\x9F\x8C\x99", true, true},
                      Line{"\xEA\xB0\x99\xEC\x9D\xB4 \xEB\x86\x80\xEC\x95\x84\xEC\x9A\x94 \xF0\x9F\x94\xA5", true, true},
                      Line{"\xF0\x9F\x8C\xB8" "abc", true, true},
                      Line{"a\xF0\x9F\x8C\xB8" "b\xF0\x9F\x94\xA5\xF0\x9F\x9A\x80" "c", true, true},
                      Line{"\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB coding", true, true},
                      Line{"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD ok", true, true},
                      Line{"\xF0\x9F\x87\xAF\xF0\x9F\x87\xB5 Tokyo", true, true},
                      // Asked for as emoji by their selector, which Qt does not follow, or as text.
                      Line{"\xE2\x9D\xA4\xEF\xB8\x8F love", true, false}, Line{"1\xEF\xB8\x8F\xE2\x83\xA3 first", false, false},
                      Line{"\xE2\x9D\xA4 love", false, false}, Line{"\xE2\x98\xBA\xEF\xB8\x8E text", false, false},
                      Line{"x\xE2\x80\x8D\xF0\x9F\x8C\xB8", true, true}, Line{"e\xCC\x81\xF0\x9F\x98\xBA", true, true},
                      Line{"\xD9\x84\xD9\x8A\xD9\x84\xD9\x89\xF0\x9F\x98\xBA", true, false},
                      Line{"\xD9\x85\xD8\xB3\xD8\xA7\xD8\xA1 \xD8\xA7\xD9\x84\xD8\xAE\xD9\x8A\xD8\xB1 \xF0\x9F\x8C\x99", true, false},
                      Line{"Zed\xE2\x9C\xA8 ", true, true}, Line{"First playthrough", false, true}));

TEST_P(TextEngineLineTest, MeasuresAndDrawsEachLineWhereQtsOwnLayoutPutsIt) {
    TextEngine engine;
    for (const double size : {12.0, 14.0}) {
        // The second line finds the first one's glyphs drawn already.
        for (const std::string& text : {std::string(GetParam().text), "Q " + std::string(GetParam().text)}) {
            SCOPED_TRACE(text + " at " + std::to_string(size));
            const WholeLine whole(text, Font(size));
            const auto measured = engine.Measure(text, size);
            const double advance = engine.Advance(text, size);
            EXPECT_EQ(measured.Width, std::ceil(advance));
            EXPECT_EQ(measured.Height, std::ceil(QFontMetricsF(Font(size)).height()));
            const QImage drawn = Drawn(engine, text, size);
            const QRect ink = Ink(drawn);
            ASSERT_FALSE(ink.isEmpty()) << "the line is drawn";
            EXPECT_EQ(HasColour(drawn), GetParam().colour) << "colour emoji, and only they, are drawn in colour";
            // Within the measured box, but for the glyphs' own overhang.
            EXPECT_GE(ink.left(), std::floor(Box.left()) - 1);
            EXPECT_LE(ink.right(), std::ceil(Box.left() + advance) + 1);
            EXPECT_GE(ink.top(), std::floor(Box.top()));
            EXPECT_LE(ink.bottom(), std::ceil(Box.top() + measured.Height));
            if (GetParam().likeQt) {
                // Qt widens a line by its last glyph's overhang, up to a pixel.
                EXPECT_GE(advance, whole.width - 1.05);
                EXPECT_LE(advance, whole.width + 0.05);
                const QRect reference = Ink(DrawnWhole(whole));
                EXPECT_NEAR(ink.left(), reference.left(), 1);
                EXPECT_NEAR(ink.right(), reference.right(), 1);
                EXPECT_NEAR(ink.top(), reference.top(), 1);
                EXPECT_NEAR(ink.bottom(), reference.bottom(), 1);
            }
        }
    }
}

class TextEngineTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { WindowTests::Backend(); }
};

// Arabic letters run from the right; the digits after them, left to right, stand at the line's left.
TEST_F(TextEngineTest, RightToLeftTextStartsAtTheRight) {
    TextEngine engine;
    const std::string name = "\xD9\x84\xD9\x8A\xD9\x84\xD9\x89";  // a name in Arabic letters
    const double digits = engine.Advance("599", 14);
    const double letters = engine.Advance(name, 14);
    EXPECT_NEAR(engine.Advance(name + "599", 14), digits + letters, 0.05);
    const QImage line = Drawn(engine, name + "599", 14);
    const int split = static_cast<int>(std::lround(Box.left() + digits));
    // The same ink as each part drawn alone, on its own side of the line.
    const long left = InkIn(line, 0, split);
    const long right = InkIn(line, split, line.width());
    EXPECT_NEAR(left, InkIn(Drawn(engine, "599", 14), 0, line.width()), 0.1 * left);
    EXPECT_NEAR(right, InkIn(Drawn(engine, name, 14), 0, line.width()), 0.1 * right);
}

TEST_F(TextEngineTest, ALineWiderThanItsBoxEndsWithAnEllipsisInsideIt) {
    TextEngine engine;
    const std::string text = "Ranked grind tonight, with friends";
    for (const double width : {32.0, 60.0, 151.5}) {
        SCOPED_TRACE(width);
        const QRectF box(Box.left(), Box.top(), width, Box.height());
        const QRect ink = Ink(Drawn(engine, text, 14, box));
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_LE(ink.right(), std::ceil(box.right()));
        EXPECT_GE(ink.right(), box.right() - 14) << "as much of the line as fits";
    }
    EXPECT_TRUE(Ink(Drawn(engine, text, 14, QRectF(Box.left(), Box.top(), 3, Box.height()))).isEmpty())
        << "not even the ellipsis fits";
}

// Thai is in none of the families: fontconfig's choice draws it, not the missing-glyph box.
TEST_F(TextEngineTest, AScriptNoneOfTheFamiliesHasIsDrawnByAFaceThatHasIt) {
    TextEngine engine;
    const std::string thai = "\xE0\xB8\xAA\xE0\xB8\xA7\xE0\xB8\xB1\xE0\xB8\xAA\xE0\xB8\x94\xE0\xB8\xB5";
    const QImage drawn = Drawn(engine, thai, 14);
    EXPECT_FALSE(Ink(drawn).isEmpty());
    EXPECT_NE(drawn, Drawn(engine, "\xEE\x80\x80\xEE\x80\x81\xEE\x80\x82\xEE\x80\x83\xEE\x80\x84", 14))
        << "drawn as missing glyphs";
    std::lock_guard lock(FontFaces::Mutex());
    auto& faces = FontFaces::Get();
    const int face = faces.FaceFor(0x0E2A);
    ASSERT_GE(face, 0);
    EXPECT_TRUE(faces.Has(face, 0x0E2A));
}

// At twice the pixels, from glyphs drawn at that size, not a picture of the line enlarged.
TEST_F(TextEngineTest, ALineOnADenserScreenIsDrawnAtItsPixels) {
    TextEngine engine;
    const QRect once = Ink(Drawn(engine, "Late night talk", 14));
    const QRect twice = Ink(Drawn(engine, "Late night talk", 14, Box, 2));
    EXPECT_NEAR(twice.width(), 2 * once.width(), 3);
    EXPECT_NEAR(twice.height(), 2 * once.height(), 3);
    TextEngine big;
    QImage reference = Blank(2);
    {
        QPainter painter(&reference);
        painter.scale(0.5, 0.5);
        big.Draw(painter, "Late night talk", 28, QRectF(Box.left() * 2, Box.top() * 2, Box.width() * 2, Box.height() * 2), Qt::white);
    }
    // Glyph for glyph as the line at twice the size, but for the advances' rounding (a tenth of the ink pixels);
    // a picture of the small line enlarged differs in more pixels than the line has ink.
    const QImage drawn = Drawn(engine, "Late night talk", 14, Box, 2);
    int differing = 0;
    int ink = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            const QColor a = drawn.pixelColor(x, y);
            const QColor b = reference.pixelColor(x, y);
            if (b != Page) ++ink;
            if (std::abs(a.lightness() - b.lightness()) > 32) ++differing;
        }
    }
    EXPECT_LT(differing, ink / 4);
}

// Turned a quarter, the line runs down the image, as long as it was wide.
TEST_F(TextEngineTest, ATurnedLineIsDrawnAlongItsTurnedBaseline) {
    TextEngine engine;
    const QRect flat = Ink(Drawn(engine, "Late night talk", 14));
    QImage turned(200, 200, QImage::Format_ARGB32_Premultiplied);
    turned.fill(Page);
    {
        QPainter painter(&turned);
        painter.translate(100, 0);
        painter.rotate(90);
        engine.Draw(painter, "Late night talk", 14, QRectF(0, 0, 180, 30), Qt::white);
    }
    const QRect ink = Ink(turned);
    EXPECT_NEAR(ink.height(), flat.width(), 3);
    EXPECT_NEAR(ink.width(), flat.height(), 3);
    EXPECT_LT(ink.right(), 100) << "the line hangs from its top edge, turned to run down the middle";
}

// A line of 20,000 glyphs in a box as wide: drawn as far as the image goes, from a picture no wider than a screen.
TEST_F(TextEngineTest, ALineLongerThanAnyScreenIsDrawnWhereItShows) {
    TextEngine engine;
    const std::string text(20000, 'W');
    const QImage drawn = Drawn(engine, text, 14, QRectF(Box.left(), Box.top(), 1e6, Box.height()));
    const QRect ink = Ink(drawn);
    EXPECT_EQ(ink.left(), static_cast<int>(Box.left()));
    EXPECT_EQ(ink.right(), drawn.width() - 1);
}

// Long lines make room by the glyphs they hold, not only by their number.
TEST_F(TextEngineTest, KeptLayoutsHoldABoundedNumberOfGlyphs) {
    TextEngine engine;
    for (int i = 0; i < 40; ++i) {
        engine.Measure(std::string(10000, static_cast<char>('a' + i % 26)) + std::to_string(i), 12);
        EXPECT_LE(engine.CachedGlyphs(), TextEngine::GlyphCapacity);
    }
    EXPECT_LT(engine.CachedCount(), 40u);
    EXPECT_GT(engine.CachedGlyphs(), TextEngine::GlyphCapacity / 2) << "as many as fit are kept";
}

// The faces are shared by engines on every thread; each thread's lines come out as one thread's would.
TEST_F(TextEngineTest, EnginesOnSeveralThreadsDrawTheSameLines) {
    const std::vector<std::string> lines = {"Late night talk \xF0\x9F\x8D\x80", "\xE4\xBB\x8A\xE6\x99\x9A\xE4\xB8\x8A\xE5\x88\x86",
                                            "\xD9\x85\xD8\xB3\xD8\xA7\xD8\xA1", "\xEA\xB0\x99\xEC\x9D\xB4", "Zed\xE2\x9C\xA8"};
    std::vector<QImage> expected;
    TextEngine alone;
    for (const auto& line : lines) expected.push_back(Drawn(alone, line, 13));
    std::vector<std::vector<QImage>> drawn(4);
    std::vector<std::thread> threads;
    for (auto& mine : drawn) {
        threads.emplace_back([&lines, &mine] {
            TextEngine engine;
            for (int round = 0; round < 3; ++round) {
                for (const auto& line : lines) mine.push_back(Drawn(engine, line, 13));
            }
        });
    }
    for (auto& thread : threads) thread.join();
    for (const auto& mine : drawn) {
        ASSERT_EQ(mine.size(), 3 * lines.size());
        for (std::size_t i = 0; i < mine.size(); ++i) EXPECT_TRUE(mine[i] == expected[i % lines.size()]) << lines[i % lines.size()];
    }
}

}  // namespace
