// Arbitrary bytes through both colour parsers. Only the documented error kinds may come out.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/core/Exceptions.h"
#include "utility/image/ColorConverter.h"

using Halvo::Utils::UI::ColorConverter;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        ColorConverter::ToColor(text);
    } catch (const Platform::FormatException&) {
    }
    try {
        ColorConverter::HexToColor(text);
    } catch (const Platform::FormatException&) {
    } catch (const Platform::ArgumentOutOfRangeException&) {
    }
    return 0;
}
