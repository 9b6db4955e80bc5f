// Arbitrary bytes as a settings file. Reading never fails; what is read writes back to a text that reads
// again whole, to the same text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/storage/ApplicationDataContainer.h"

using namespace Platform::Storage;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    bool intact = false;
    const std::string written = WriteSettings(ParseSettings(text, intact));
    bool again = false;
    const auto reread = ParseSettings(written, again);
    if (!again || WriteSettings(reread) != written) std::abort();
    return 0;
}
