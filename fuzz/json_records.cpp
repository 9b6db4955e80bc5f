// Arbitrary bytes through the reader and the record mapping. Any input may be rejected, but only
// with JsonReaderException; whatever decodes must write back and decode again to the same text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/viewmodels/CountryRootObject.h"
#include "app/viewmodels/PlayerItem.h"
#include "app/viewmodels/VeylItem.h"
#include "platform/json/JsonSerializer.h"

using namespace Platform::Json;
using namespace Quillora::ViewModels;

namespace {

template <class T>
void Decode(std::string_view text, const JsonReaderOptions& options) {
    std::string written;
    try {
        written = SerializeObject(DeserializeObject<T>(text, options));
    } catch (const JsonReaderException&) {
        return;
    }
    // What we write is strict JSON that reads back to itself.
    const std::string again = SerializeObject(DeserializeObject<T>(written, JsonReaderOptions{.Lenient = false}));
    if (again != written) std::abort();
}

void Value(std::string_view text, const JsonReaderOptions& options) {
    std::string written;
    try {
        written = JsonValue::Parse(text, options).Stringify();
    } catch (const JsonReaderException&) {
        return;
    }
    if (JsonValue::Parse(written, JsonReaderOptions{.Lenient = false}).Stringify() != written) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const bool lenient : {true, false}) {
        const JsonReaderOptions options{.Lenient = lenient};
        Value(text, options);
        Decode<std::optional<std::vector<std::shared_ptr<VeylItem>>>>(text, options);
        Decode<std::shared_ptr<PlayerItem>>(text, options);
        Decode<std::shared_ptr<CountryRootObject>>(text, options);
    }
    return 0;
}
