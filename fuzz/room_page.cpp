// Arbitrary bytes as a room page, through the cut and the lenient read that open a room. Any page may be
// refused, but only with the reader's error; the cut is the text right behind the first marker, and a record
// that decodes writes back as strict JSON that reads again to the same text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "app/common/UIHelper.h"
#include "app/viewmodels/MainViewModel.h"
#include "app/viewmodels/PlayerItem.h"
#include "platform/json/JsonSerializer.h"

using namespace Platform::Json;
using Quillora::Common::UIHelper;
using Quillora::ViewModels::PlayerItem;

namespace {

bool IsAscii(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view page(reinterpret_cast<const char*>(data), size);
    constexpr std::string_view Start = "var CONFIG = {";
    const std::string cut = UIHelper::GetTxtBtwn(page, Start, "}", 0);
    // Over ASCII, UTF-16 positions are byte positions: the cut is what a plain search finds.
    if (IsAscii(page)) {
        const auto at = page.find(Start);
        const std::string_view expected =
            at == std::string_view::npos ? std::string_view()
                                         : page.substr(at + Start.size()).substr(0, page.substr(at + Start.size()).find('}'));
        if (cut != expected) std::abort();
    }
    std::shared_ptr<PlayerItem> item;
    try {
        item = Quillora::ViewModels::Detail::ReadRoomConfig(page);
    } catch (const JsonReaderException&) {
        return 0;
    }
    const std::string written = SerializeObject(item);
    if (SerializeObject(DeserializeObject<std::shared_ptr<PlayerItem>>(written, JsonReaderOptions{.Lenient = false})) != written)
        std::abort();
    return 0;
}
