#include "app/common/UIHelper.h"

#include <string.h>

#include <algorithm>

#include "platform/core/Exceptions.h"
#include "platform/net/NetworkSettings.h"

namespace Quillora::Common {

namespace {

constexpr std::int32_t E_INVALIDARG = static_cast<std::int32_t>(0x80070057u);

std::size_t SequenceLength(unsigned char lead) {
    if (lead < 0xC0) return 1;  // ASCII, or a stray continuation byte counted on its own
    if (lead < 0xE0) return 2;
    if (lead < 0xF0) return 3;
    return 4;
}

// string_view::find, by glibc's memmem: several times faster over a room page, whose markers begin
// with letters that the page is full of.
std::size_t Find(std::string_view text, std::string_view pattern, std::size_t from) {
    if (from > text.size()) return std::string_view::npos;
    if (pattern.empty()) return from;
    const void* found = ::memmem(text.data() + from, text.size() - from, pattern.data(), pattern.size());
    return found ? static_cast<std::size_t>(static_cast<const char*>(found) - text.data()) : std::string_view::npos;
}

// The byte offset of a position counted in UTF-16 code units. A position inside a surrogate pair moves to
// the character's end: no marker can begin there.
std::size_t ByteOffset(std::string_view text, int units) {
    if (units < 0) throw Platform::ArgumentOutOfRangeException("startIndex");
    std::size_t pos = 0;
    int counted = 0;
    while (counted < units) {
        if (pos >= text.size()) throw Platform::ArgumentOutOfRangeException("startIndex");
        const auto length = SequenceLength(static_cast<unsigned char>(text[pos]));
        pos += length;
        counted += length == 4 ? 2 : 1;
    }
    return pos < text.size() ? pos : text.size();
}

// To the 8-bit character set of header text (ISO-8859-1); a character outside it becomes one "?" per
// UTF-16 code unit, so that the byte count stays the character count.
std::string ToEightBit(std::string_view text, std::int32_t& characters) {
    std::string out;
    out.reserve(text.size());
    characters = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        const auto lead = static_cast<unsigned char>(text[pos]);
        const auto length = std::min(SequenceLength(lead), text.size() - pos);
        if (length == 2) {
            const auto second = static_cast<unsigned char>(text[pos + 1]);
            const unsigned codePoint = ((lead & 0x1Fu) << 6) | (second & 0x3Fu);
            out.push_back(codePoint <= 0xFF ? static_cast<char>(codePoint) : '?');
        } else if (length == 1) {
            out.push_back(lead < 0x80 ? static_cast<char>(lead) : '?');
        } else {
            out.append(length == 4 ? 2 : 1, '?');
        }
        characters += length == 4 ? 2 : 1;
        pos += length;
    }
    return out;
}

}  // namespace

std::string UIHelper::GetTxtBtwn(std::string_view input, std::string_view start, std::string_view end, int startIndex) {
    return GetTxtBtwn(input, start, end, startIndex, false);
}

std::string UIHelper::GetLastTxtBtwn(std::string_view input, std::string_view start, std::string_view end, int startIndex) {
    return GetTxtBtwn(input, start, end, startIndex, true);
}

std::string UIHelper::GetTxtBtwn(std::string_view input, std::string_view start, std::string_view end, int startIndex,
                                 bool UseLastIndexOf) {
    const auto found = UseLastIndexOf ? input.rfind(start) : Find(input, start, ByteOffset(input, startIndex));
    if (found == std::string_view::npos) return {};
    const auto p = found + start.size();
    const auto stop = Find(input, end, p);
    return std::string(input.substr(p, stop == std::string_view::npos ? std::string_view::npos : stop - p));
}

void UIHelper::SetDefaultUserAgent(const std::string& userAgent) {
    std::int32_t characters = 0;
    const auto text = ToEightBit(userAgent, characters);
    UrlMkSetSessionOption(URLMON_OPTION_USERAGENT, text, characters, 0);  // the result code is not used
}

std::int32_t UIHelper::UrlMkSetSessionOption(std::int32_t dwOption, const std::string& pBuffer, std::int32_t dwBufferLength,
                                             std::int32_t dwReserved) {
    if (dwOption != URLMON_OPTION_USERAGENT || dwReserved != 0) return E_INVALIDARG;
    if (dwBufferLength < 0 || static_cast<std::size_t>(dwBufferLength) > pBuffer.size()) return E_INVALIDARG;
    try {
        Platform::Net::NetworkSettings::DefaultUserAgent(pBuffer.substr(0, static_cast<std::size_t>(dwBufferLength)));
    } catch (const Platform::FormatException&) {
        return E_INVALIDARG;  // not a valid header value; the previous setting stays
    }
    return 0;
}

}  // namespace Quillora::Common

namespace Quillora::Common {

// The element is held by the parameter for the whole wait; each pass's handler holds it only weakly, so an
// element that never gets a size does not keep itself alive through its own handler.
Platform::Async::Task<void> UIHelper::WaitForNonZeroSizeAsync(
    std::shared_ptr<Platform::Xaml::FrameworkElement> frameworkElement) {
    if (!frameworkElement) throw Platform::ArgumentNullException("frameworkElement");
    while (frameworkElement->ActualWidth() == 0 && frameworkElement->ActualHeight() == 0) {
        Platform::Async::TaskCompletionSource<void> sizeChanged;
        auto token = std::make_shared<Platform::Xaml::event_token>();
        std::weak_ptr<Platform::Xaml::FrameworkElement> weak = frameworkElement;
        *token = frameworkElement->SizeChanged(
            [weak, token, sizeChanged](const Platform::Xaml::IInspectable&, Platform::Xaml::SizeChangedEventArgs&) mutable {
                if (const auto element = weak.lock()) element->SizeChanged(*token);
                sizeChanged.TrySetResult();
            });
        co_await sizeChanged.GetTask();
    }
}

}  // namespace Quillora::Common
