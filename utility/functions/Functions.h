#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/DateTime.h"
#include "platform/xaml/DependencyObject.h"
#include "platform/xaml/FrameworkElement.h"

namespace Halvo::Utils::Functions {

// Small stateless helpers; any thread, except FindVisualChild, which belongs to the tree's thread.
class Functions {
public:
    using Dictionary = std::map<std::string, std::optional<std::string>>;

    // A character from U+4E00 to U+9FA5 anywhere in the text.
    static bool HasCHZN(std::string_view inputString);
    // An e-mail address anywhere in the text; letters and digits of any script count as word characters.
    static bool IsValidEmail(std::string_view strIn);
    // Starts with 1s, then some of "8,3574" (the comma included), then nine decimal digits of any script.
    static bool IsValidMobileNum(std::string_view strln);

    // Form URL encoding; null stays null.
    static std::optional<std::string> UrlEncode(const std::optional<std::string>& str);
    // The items joined by ","; an absent item adds nothing but keeps its separators.
    static std::string MakeStringFromList(const std::vector<std::optional<std::string>>& list);
    // Replaces the key's value or adds the pair. Never fails: no dictionary or no key leaves everything as it was.
    static void TryAdd(Dictionary* dic, const std::optional<std::string>& key, const std::optional<std::string>& value);
    // time1 minus time2 by their clock readings, kinds unseen.
    static Platform::TimeSpan CalculateTimeDiff(Platform::DateTime time1, Platform::DateTime time2);

private:
    friend struct FunctionsTestAccess;

    // Depth first through the visual tree below `element` (never `element` itself), children in index order;
    // a child that is not a FrameworkElement is neither compared nor searched into.
    static std::shared_ptr<Platform::Xaml::FrameworkElement> FindVisualChild(
        const std::shared_ptr<Platform::Xaml::DependencyObject>& element, std::string_view nameOfChildToFind);
};

}  // namespace Halvo::Utils::Functions
