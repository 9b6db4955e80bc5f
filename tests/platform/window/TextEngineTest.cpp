#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTextLayout>
#include <QTextLine>

#include "platform/window/TextEngine.h"
#include "tests/platform/window/WindowFixture.h"

namespace {

using Platform::Windowing::TextEngine;

// The line as one QTextLayout draws it, on the primary face's baseline: what the engine draws must not differ
// from it by a pixel, however it lays the line out.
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

QImage Blank() {
    QImage image(400, 36, QImage::Format_ARGB32_Premultiplied);
    image.fill(Page);
    return image;
}

QImage Drawn(TextEngine& engine, const std::string& text, double size) {
    QImage image = Blank();
    QPainter painter(&image);
    engine.Draw(painter, text, size, Box, Qt::white);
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

struct Line {
    const char* text;
    bool colour;  // holds an emoji that only the colour face has
};

class TextEngineLineTest : public ::testing::TestWithParam<Line> {
protected:
    static void SetUpTestSuite() { WindowTests::Backend(); }  // Qt's application, as the engine always has it
};

// Emoji in lines of every script, at a line's start, middle and end, in sequences that join, modify or pair,
// and lines where they stand beside a mark, a joiner, right to left text or trailing white space.
INSTANTIATE_TEST_SUITE_P(
    Lines, TextEngineLineTest,
    ::testing::Values(Line{"Late night talk \xF0\x9F\x8D\x80", true}, Line{"Zed\xE2\x9C\xA8", true},
                      Line{"\xE8\x8A\xB1\xE8\x8A\xB1\xF0\x9F\x8C\xB8", true},
                      Line{"\xE4\xBB\x8A\xE6\x99\x9A\xE4\xB8\x8A\xE5\x88\x86 \xF0\x9F\x8C\x99", true},
                      Line{"\xEA\xB0\x99\xEC\x9D\xB4 \xEB\x86\x80\xEC\x95\x84\xEC\x9A\x94 \xF0\x9F\x94\xA5", true},
                      Line{"\xF0\x9F\x8C\xB8" "abc", true}, Line{"a\xF0\x9F\x8C\xB8" "b\xF0\x9F\x94\xA5\xF0\x9F\x9A\x80" "c", true},
                      Line{"\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB coding", true},
                      Line{"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD ok", true}, Line{"\xF0\x9F\x87\xAF\xF0\x9F\x87\xB5 Tokyo", true},
                      Line{"\xE2\x9D\xA4\xEF\xB8\x8F love", false}, Line{"1\xEF\xB8\x8F\xE2\x83\xA3 first", false},
                      Line{"x\xE2\x80\x8D\xF0\x9F\x8C\xB8", true}, Line{"e\xCC\x81\xF0\x9F\x98\xBA", true},
                      Line{"\xD9\x84\xD9\x8A\xD9\x84\xD9\x89\xF0\x9F\x98\xBA", true},
                      Line{"\xD9\x85\xD8\xB3\xD8\xA7\xD8\xA1 \xD8\xA7\xD9\x84\xD8\xAE\xD9\x8A\xD8\xB1 \xF0\x9F\x8C\x99", true},
                      Line{"Zed\xE2\x9C\xA8 ", true}, Line{"First playthrough", false}));

TEST_P(TextEngineLineTest, DrawsAndMeasuresEachLineAsOneLayoutOfItWould) {
    TextEngine engine;
    for (const double size : {12.0, 14.0}) {
        // The second line finds the first one's emoji laid out already.
        for (const std::string& text : {std::string(GetParam().text), "Q " + std::string(GetParam().text)}) {
            SCOPED_TRACE(text + " at " + std::to_string(size));
            const WholeLine whole(text, engine.Font(size));
            const auto measured = engine.Measure(text, size);
            EXPECT_EQ(measured.Width, std::ceil(whole.width));
            EXPECT_EQ(measured.Height, std::ceil(QFontMetricsF(engine.Font(size)).height()));
            EXPECT_EQ(engine.Advance(text, size), whole.width);
            const QImage drawn = Drawn(engine, text, size);
            EXPECT_NE(drawn, Blank()) << "the line is drawn";
            if (GetParam().colour) {
                EXPECT_TRUE(HasColour(drawn)) << "colour emoji are drawn in colour";
            }
            EXPECT_TRUE(drawn == DrawnWhole(whole)) << "the same pixels as the whole line";
        }
    }
}

}  // namespace
