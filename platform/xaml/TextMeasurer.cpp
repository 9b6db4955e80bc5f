/*
 * Holds one shared measurer for the process; Install replaces it, so fetch Current afresh instead
 * of keeping its pointer.
 */
#include "platform/xaml/TextMeasurer.h"

namespace Platform::Xaml::Media {

namespace {
std::shared_ptr<TextMeasurer>& Installed() {
    static std::shared_ptr<TextMeasurer> measurer;
    return measurer;
}
}  // namespace

TextMeasurer* TextMeasurer::Current() { return Installed().get(); }
void TextMeasurer::Install(std::shared_ptr<TextMeasurer> measurer) { Installed() = std::move(measurer); }

}  // namespace Platform::Xaml::Media
