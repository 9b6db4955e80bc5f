#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/async/Task.h"
#include "platform/xaml/FrameworkElement.h"
#include "platform/xaml/VisualTreeHelper.h"

namespace Quillora::Common {

// Small text and system helpers.
class UIHelper {
public:
    // The text between the first `start` at or after `startIndex` and the first `end` behind it; everything
    // behind `start` when no `end` follows; empty when there is no `start`. Positions count UTF-16 code
    // units. ArgumentOutOfRangeException ("startIndex") below 0 or beyond the length of `input`.
    static std::string GetTxtBtwn(std::string_view input, std::string_view start, std::string_view end, int startIndex);
    // The same from the last `start` of the whole input; `startIndex` is not used.
    static std::string GetLastTxtBtwn(std::string_view input, std::string_view start, std::string_view end, int startIndex);

    // The user agent that the platform's own requests carry when they set none; the application's client
    // sets its own and is not affected.
    static void SetDefaultUserAgent(const std::string& userAgent);

    // The first T along the chain of first visual children, starting with the element itself; null when
    // the chain ends first or the tree cannot be read.
    template <class T>
    static std::shared_ptr<T> FindSimpleVisualChild(std::shared_ptr<Platform::Xaml::DependencyObject> element) {
        try {
            while (element) {
                if (auto found = std::dynamic_pointer_cast<T>(element)) return found;
                element = Platform::Xaml::Media::VisualTreeHelper::GetChild(element, 0);
            }
        } catch (...) {
            // an element without children ends the chain
        }
        return nullptr;
    }

    // Completes once the element has a width or a height that is not 0. ArgumentNullException
    // ("frameworkElement") for a null element.
    static Platform::Async::Task<void> WaitForNonZeroSizeAsync(
        std::shared_ptr<Platform::Xaml::FrameworkElement> frameworkElement);

private:
    static constexpr std::int32_t URLMON_OPTION_USERAGENT = 0x10000001;

    static std::string GetTxtBtwn(std::string_view input, std::string_view start, std::string_view end, int startIndex,
                                  bool UseLastIndexOf);

    // The session option call of the platform: 0 on success, a failure code otherwise.
    static std::int32_t UrlMkSetSessionOption(std::int32_t dwOption, const std::string& pBuffer, std::int32_t dwBufferLength,
                                              std::int32_t dwReserved);
};

}  // namespace Quillora::Common
