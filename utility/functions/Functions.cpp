#include "utility/functions/Functions.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "platform/net/WebUtility.h"
#include "platform/xaml/VisualTreeHelper.h"

namespace Halvo::Utils::Functions {

namespace {

// One compiled expression, shared by every thread; each match takes its own match data.
class Expression {
public:
    explicit Expression(std::string_view stored) {
        // PCRE2's own "\w" leaves out nonspacing marks and connectors other than "_" and takes in every number;
        // the class below is what word characters mean here.
        std::string pattern;
        for (std::size_t i = 0; i < stored.size(); ++i) {
            if (stored[i] == '\\' && i + 1 < stored.size() && stored[i + 1] == 'w') {
                pattern += "[\\p{L}\\p{Mn}\\p{Nd}\\p{Pc}]";
                ++i;
            } else {
                pattern += stored[i];
            }
        }
        int error = 0;
        PCRE2_SIZE offset = 0;
        // UCP makes "\d" any decimal digit; ALT_BSUX reads "\u4e00"; invalid UTF-8 in a subject just never matches.
        _code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                              PCRE2_UTF | PCRE2_UCP | PCRE2_ALT_BSUX | PCRE2_MATCH_INVALID_UTF, &error, &offset, nullptr);
        _context = pcre2_match_context_create(nullptr);
        // Bounds the backtracking of the nested repeats on long texts that almost match.
        pcre2_set_match_limit(_context, 1'000'000);
    }
    ~Expression() {
        pcre2_match_context_free(_context);
        pcre2_code_free(_code);
    }
    Expression(const Expression&) = delete;
    Expression& operator=(const Expression&) = delete;

    // A match that runs out of its limit counts as no match.
    bool IsMatch(std::string_view text) const {
        if (!_code) return false;
        pcre2_match_data* data = pcre2_match_data_create_from_pattern(_code, nullptr);
        const int result = pcre2_match(_code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0, 0, data, _context);
        pcre2_match_data_free(data);
        return result >= 0;
    }

private:
    pcre2_code* _code = nullptr;
    pcre2_match_context* _context = nullptr;
};

}  // namespace

bool Functions::HasCHZN(std::string_view inputString) {
    static const Expression expression("[\\u4e00-\\u9fa5]");
    return expression.IsMatch(inputString);
}

bool Functions::IsValidEmail(std::string_view strIn) {
    static const Expression expression("\\w+([-+.']\\w+)*@\\w+([-.]\\w+)*\\.\\w+([-.]\\w+)*");
    return expression.IsMatch(strIn);
}

bool Functions::IsValidMobileNum(std::string_view strln) {
    static const Expression expression("^[1]+[8,3,5,7,4]+\\d{9}");
    return expression.IsMatch(strln);
}

std::optional<std::string> Functions::UrlEncode(const std::optional<std::string>& str) {
    if (!str) return std::nullopt;
    return Platform::Net::WebUtility::UrlEncode(*str);
}

std::string Functions::MakeStringFromList(const std::vector<std::optional<std::string>>& list) {
    std::string out;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i > 0) out += ',';
        if (list[i]) out += *list[i];
    }
    return out;
}

void Functions::TryAdd(Dictionary* dic, const std::optional<std::string>& key, const std::optional<std::string>& value) {
    try {
        if (!dic || !key) return;
        if (dic->contains(*key)) {
            (*dic)[*key] = value;
        } else {
            dic->emplace(*key, value);
        }
    } catch (...) {
        // An allocation failure leaves the dictionary as it was, and this helper reports nothing.
    }
}

Platform::TimeSpan Functions::CalculateTimeDiff(Platform::DateTime time1, Platform::DateTime time2) { return time1 - time2; }

std::shared_ptr<Platform::Xaml::FrameworkElement> Functions::FindVisualChild(
    const std::shared_ptr<Platform::Xaml::DependencyObject>& element, std::string_view nameOfChildToFind) {
    using Platform::Xaml::Media::VisualTreeHelper;
    const auto count = VisualTreeHelper::GetChildrenCount(element);
    for (std::int32_t i = 0; i < count; ++i) {
        auto child = std::dynamic_pointer_cast<Platform::Xaml::FrameworkElement>(VisualTreeHelper::GetChild(element, i));
        if (!child) continue;
        if (child->Name() == nameOfChildToFind) return child;
        if (VisualTreeHelper::GetChildrenCount(child) > 0) {
            if (auto found = FindVisualChild(child, nameOfChildToFind)) return found;
        }
    }
    return nullptr;
}

}  // namespace Halvo::Utils::Functions
