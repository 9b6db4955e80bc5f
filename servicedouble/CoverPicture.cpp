/*
 * Makes PNG and JPEG replies in memory, with no picture files behind them. For a cover path, the
 * name after the prefix is hashed into two colours, drawn as a gradient and encoded by Qt in the
 * format its ending selects. Separately, a large grey PNG is assembled chunk by chunk from a zlib
 * stream, once per process.
 */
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

// 32-bit FNV-1a; the multiplication wraps by design of unsigned arithmetic, giving the same value
// on each platform.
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
    // Dividing by 360 first gives the second hue its own part of the hash: 1000 yields hues 280
    // and 2.
    const QColor to = QColor::fromHsv(static_cast<int>((hash / 360) % 360), 200, 120);
    QImage image(Width, Height, QImage::Format_RGB32);
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            // Runs from 0 at the top left to 1 at the bottom right, where (63 + 35) / 98 = 1.
            const double t = static_cast<double>(x + y) / (Width + Height - 2);
            image.setPixel(x, y,
                           qRgb(static_cast<int>(from.red() + (to.red() - from.red()) * t),
                                static_cast<int>(from.green() + (to.green() - from.green()) * t),
                                static_cast<int>(from.blue() + (to.blue() - from.blue()) * t)));
        }
    }
    return image;
}

std::uint32_t Crc32(std::string_view bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : bytes) {
        crc ^= c;
        // The subtraction turns the low bit into a mask of all ones or all zeros, so the
        // polynomial is applied without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void AppendBigEndian(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

// A PNG chunk's length counts the data alone, while its CRC covers type and data.
void AppendChunk(std::string& out, std::string_view type, std::string_view data) {
    AppendBigEndian(out, static_cast<std::uint32_t>(data.size()));
    const std::string typed = std::string(type) + std::string(data);
    out += typed;
    AppendBigEndian(out, Crc32(typed));
}

std::string MakePictureBomb() {
    constexpr std::uint32_t Side = 5000;
    std::string header;
    AppendBigEndian(header, Side);
    AppendBigEndian(header, Side);
    // The explicit length 5 keeps the zero bytes, completing the 13 bytes IHDR needs.
    header += std::string("\x08\x00\x00\x00\x00", 5);  // 8-bit grey, no interlace
    // Rows of a filter byte and grey pixels; qCompress gives a zlib stream behind a 4-byte length.
    const QByteArray rows(static_cast<qsizetype>(Side) * (Side + 1), '\0');
    const QByteArray packed = qCompress(rows, 9);
    std::string png = "\x89PNG\r\n\x1a\n";
    AppendChunk(png, "IHDR", header);
    AppendChunk(png, "IDAT", std::string_view(packed.constData() + 4, static_cast<std::size_t>(packed.size() - 4)));
    AppendChunk(png, "IEND", {});
    return png;
}

}  // namespace

const std::string& PictureBombPng() {
    static const std::string png = MakePictureBomb();
    return png;
}

bool IsCoverPath(std::string_view path) { return path.substr(0, Prefix.size()) == Prefix && path.size() > Prefix.size(); }

// Call this after IsCoverPath has accepted the path: substr throws for a path shorter than the
// prefix. Endings are case-sensitive, so "a.JPG" gets the 404. The ending is part of the hashed
// name, so "a.jpg" and "a.png" are coloured independently.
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
