#include "servicedouble/CoverPicture.h"

#include <cstdint>

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>

namespace ServiceDouble {
namespace {

constexpr std::string_view Prefix = "/cover/";
constexpr int Width = 64;
constexpr int Height = 36;

std::uint32_t Hash(std::string_view text) {
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : text) hash = (hash ^ c) * 16777619u;
    return hash;
}

bool EndsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// A diagonal blend between two colours taken from the name, so that pictures differ from one another.
QImage Draw(std::string_view name) {
    const std::uint32_t hash = Hash(name);
    const QColor from = QColor::fromHsv(static_cast<int>(hash % 360), 160, 220);
    const QColor to = QColor::fromHsv(static_cast<int>((hash / 360) % 360), 200, 120);
    QImage image(Width, Height, QImage::Format_RGB32);
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            const double t = static_cast<double>(x + y) / (Width + Height - 2);
            image.setPixel(x, y, qRgb(static_cast<int>(from.red() + (to.red() - from.red()) * t),
                                      static_cast<int>(from.green() + (to.green() - from.green()) * t),
                                      static_cast<int>(from.blue() + (to.blue() - from.blue()) * t)));
        }
    }
    return image;
}

}  // namespace

bool IsCoverPath(std::string_view path) { return path.substr(0, Prefix.size()) == Prefix && path.size() > Prefix.size(); }

ScriptedReply CoverPictureReply(std::string_view path) {
    const std::string_view name = path.substr(Prefix.size());
    const char* format = EndsWith(name, ".jpg") ? "JPEG" : EndsWith(name, ".png") ? "PNG" : nullptr;
    if (!format) return {404, "text/plain; charset=utf-8", "no such picture"};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!Draw(name).save(&buffer, format)) return {500, "text/plain; charset=utf-8", "cannot encode the picture"};
    return {200, format == std::string_view("JPEG") ? "image/jpeg" : "image/png",
            std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()))};
}

}  // namespace ServiceDouble
