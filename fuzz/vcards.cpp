// Arbitrary bytes as a contacts file. Nothing may be raised; every card needs a "BEGIN:VCARD" line, so there
// are no more cards than colons.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/system/Contacts.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto contacts = Platform::ApplicationModel::Contacts::ParseVCards(text);
    std::size_t colons = 0;
    for (std::size_t at = 0; (at = text.find(':', at)) != std::string::npos; ++at) ++colons;
    if (contacts.size() > colons) std::abort();
    return 0;
}
