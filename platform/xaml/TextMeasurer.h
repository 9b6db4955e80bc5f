#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string_view>

#include "platform/xaml/Foundation.h"

namespace Platform::Xaml::Media {

// Measures one line of text at a font size. A window backend installs one with real glyph metrics; without
// one, text blocks guess from the character count, so headless layouts stay the same on every machine.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    virtual Size Measure(std::string_view text, double fontSize) = 0;

    // Null: the guess. UI thread.
    static TextMeasurer* Current();
    static void Install(std::shared_ptr<TextMeasurer> measurer);
};

// UTF-8 code points: bytes that do not continue a sequence.
inline std::size_t CodePointCount(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

}  // namespace Platform::Xaml::Media
