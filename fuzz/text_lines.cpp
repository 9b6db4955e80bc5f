// Names and titles come from the network: any bytes, measured, cut to a box and drawn, at any size, upright or
// turned. The first byte picks the size, the second the box's width and whether the painter is turned.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include <QImage>
#include <QPainter>
#include <QTransform>

#include "platform/window/TextEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    // One engine, as the window has: its caches carry from one input to the next.
    static auto* engine = new Platform::Windowing::TextEngine();
    static QImage image(320, 48, QImage::Format_ARGB32_Premultiplied);
    const double fontSize = 4 + data[0] % 60;
    const double width = data[1] * 1.5;
    const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
    engine->Measure(text, fontSize);
    engine->Advance(text, fontSize);
    image.fill(Qt::black);
    QPainter painter(&image);
    if (data[1] & 1) painter.setTransform(QTransform().translate(160, 0).rotate(data[1]));
    engine->Draw(painter, text, fontSize, QRectF(1.5, 2.25, width, 40), QColor(255, 255, 255, 200));
    return 0;
}
