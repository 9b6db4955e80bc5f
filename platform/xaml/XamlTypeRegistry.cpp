/*
 * Holds one set of tables that turn markup names and attribute texts into type descriptions and
 * boxed values. Lookups by name or type first make sure the platform's own types are registered,
 * then return pointers into the tables. Questions about a property, member, collection, event or
 * content property start at the given type and climb its registered bases until one answers.
 * Attribute text goes through a converter chosen by the target's type, and bound values reach the
 * same converters when they arrive as text. Registration itself never triggers the platform fill,
 * so it can run inside that fill.
 */
#include "platform/xaml/XamlTypeRegistry.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/xaml/MarkupRegistration.h"
#include "platform/xaml/Page.h"
#include "platform/xaml/Panel.h"

namespace Platform::Xaml::Markup {

namespace {

// byName owns the descriptions, while byType only points at them, so several type keys may share
// one description. Whatever byType holds must therefore also be owned by byName.
struct Registry {
    std::map<std::string, std::unique_ptr<XamlTypeInfo>, std::less<>> byName;
    std::map<std::type_index, XamlTypeInfo*> byType;
    std::map<std::type_index, std::function<IInspectable(std::string_view)>> converters;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

std::string Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

// Sizes written as "Auto" become NaN, the value XAML uses for an unset width or height. Other text
// must be a number to its last character: "12.5" gives 12.5, but "12px" stops at the "p" and
// throws.
double ParseDouble(std::string_view text) {
    const std::string trimmed = Trim(text);
    if (trimmed == "Auto" || trimmed == "NaN") return std::numeric_limits<double>::quiet_NaN();
    if (trimmed == "Infinity") return Infinity;
    double value = 0;
    const auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
    if (error != std::errc() || end != trimmed.data() + trimmed.size() || trimmed.empty()) {
        throw FormatException("Not a number: " + std::string(text));
    }
    return value;
}

std::vector<double> ParseNumbers(std::string_view text) {
    std::vector<double> numbers;
    std::size_t start = 0;
    const std::string s(text);
    while (start <= s.size()) {
        // Commas and spaces both separate, and the empty piece between them is skipped: "8, 4"
        // yields 8 and 4. When no separator is left, end becomes the text's length, and the next
        // start then lies past it and ends the loop.
        auto end = s.find_first_of(", ", start);
        if (end == std::string::npos) end = s.size();
        if (end > start) numbers.push_back(ParseDouble(std::string_view(s).substr(start, end - start)));
        start = end + 1;
    }
    return numbers;
}

void RegisterPlatformTypes() {
    using namespace Controls;
    auto& r = TheRegistry();
    r.converters[typeid(bool)] = [](std::string_view text) {
        const std::string t = Trim(text);
        if (t == "True" || t == "true") return box_value(true);
        if (t == "False" || t == "false") return box_value(false);
        throw FormatException("Not a boolean: " + t);
    };
    r.converters[typeid(double)] = [](std::string_view text) { return box_value(ParseDouble(text)); };
    r.converters[typeid(std::int32_t)] = [](std::string_view text) {
        const double value = ParseDouble(text);
        // NaN is unequal to its own floor, so "Auto" is refused here along with fractions such as
        // "1.5". The range test must come before the cast, because casting an out-of-range double
        // to an integer is undefined.
        if (value != std::floor(value) || std::fabs(value) > 2147483647.0)
            throw FormatException("Not an integer: " + std::string(text));
        return box_value(static_cast<std::int32_t>(value));
    };
    // Strings are not trimmed, unlike the other values here, since their spaces are content.
    r.converters[typeid(std::string)] = [](std::string_view text) { return box_value(std::string(text)); };
    r.converters[typeid(IInspectable)] = [](std::string_view text) { return box_value(std::string(text)); };
    r.converters[typeid(Thickness)] = [](std::string_view text) {
        // One number sets all four sides, and two numbers alternate: "8,4" becomes {8, 4, 8, 4}.
        // Three numbers, or none, throw.
        const auto n = ParseNumbers(text);
        if (n.size() == 1) return box_value(Thickness{n[0], n[0], n[0], n[0]});
        if (n.size() == 2) return box_value(Thickness{n[0], n[1], n[0], n[1]});
        if (n.size() == 4) return box_value(Thickness{n[0], n[1], n[2], n[3]});
        throw FormatException("Not a thickness: " + std::string(text));
    };
    r.converters[typeid(GridLength)] = [](std::string_view text) {
        const std::string t = Trim(text);
        // This has to precede ParseDouble, which would accept "Auto" as NaN and produce a pixel
        // length.
        if (t == "Auto") return box_value(GridLength{1, GridUnitType::Auto});
        if (!t.empty() && t.back() == '*') {
            // The share is what stands before the star: "2*" gives 2 and a bare "*" gives 1.
            const std::string share = t.substr(0, t.size() - 1);
            return box_value(GridLength{share.empty() ? 1 : ParseDouble(share), GridUnitType::Star});
        }
        return box_value(GridLength{ParseDouble(t), GridUnitType::Pixel});
    };
    // Bases before the entries that add to them.
    for (const auto registerTypes : {RegisterUIElementMarkup,    RegisterFrameworkElementMarkup,
                                     RegisterPanelMarkup,        RegisterControlMarkup,
                                     RegisterPageMarkup,         RegisterItemsControlMarkup,
                                     RegisterListViewBaseMarkup, RegisterScrollViewerMarkup,
                                     RegisterTextBlockMarkup,    RegisterImageMarkup,
                                     RegisterImageBrushMarkup,   RegisterButtonBaseMarkup,
                                     RegisterToggleButtonMarkup, RegisterProgressRingMarkup,
                                     RegisterSplitViewMarkup,    RegisterAutoSuggestBoxMarkup,
                                     RegisterPivotMarkup,        RegisterResourceDictionaryMarkup,
                                     RegisterTransitionsMarkup,  RegisterStyleMarkup,
                                     RegisterVisualStateMarkup,  RegisterDataTemplateMarkup}) {
        registerTypes();
    }
}

}  // namespace

void XamlTypeRegistry::EnsurePlatformTypes() {
    // The initializer of a local static runs once, and other threads wait for it to finish. If a
    // registration throws, the static stays uninitialized and the next lookup starts the fill
    // again. Code run by the fill must not come back here, since re-entering the initializer is
    // undefined.
    static const bool done = [] {
        RegisterPlatformTypes();
        return true;
    }();
    (void)done;
}

// Registering a name again destroys the earlier description, so pointers and references obtained
// for it before must not be used afterwards. Otherwise the returned reference stays valid while
// other types are added, because each description has its own allocation.
XamlTypeInfo& XamlTypeRegistry::Register(std::string name, std::type_index type, std::optional<std::type_index> base,
                                         std::function<IInspectable()> create) {
    auto& r = TheRegistry();
    auto info = std::make_unique<XamlTypeInfo>(XamlTypeInfo{name, type, base, std::move(create), {}, {}, {}, {}});
    // Taken before the move, which leaves info empty.
    auto* stored = info.get();
    r.byName[name] = std::move(info);
    r.byType[type] = stored;
    return *stored;
}

const XamlTypeInfo* XamlTypeRegistry::Find(std::string_view name) {
    EnsurePlatformTypes();
    auto& r = TheRegistry();
    const auto it = r.byName.find(name);
    return it == r.byName.end() ? nullptr : it->second.get();
}

const XamlTypeInfo* XamlTypeRegistry::Find(std::type_index type) {
    EnsurePlatformTypes();
    auto& r = TheRegistry();
    const auto it = r.byType.find(type);
    return it == r.byType.end() ? nullptr : it->second;
}

const XamlTypeInfo* XamlTypeRegistry::FindFor(const IInspectable& object) {
    if (const auto element = object.try_as<DependencyObject>()) {
        const DependencyObject& dynamic = *element;  // typeid of the object, not of a call's result
        // An exact match on the object's own class wins. The casts below are tried in order, so an
        // object that fits several of them gets the description of the first.
        if (const auto* info = Find(std::type_index(typeid(dynamic)))) return info;
        // A class the registry does not know (a page of the application): its nearest known base.
        if (std::dynamic_pointer_cast<Controls::Page>(element)) return Find(typeid(Controls::Page));
        if (std::dynamic_pointer_cast<Controls::UserControl>(element)) return Find(typeid(Controls::UserControl));
        if (std::dynamic_pointer_cast<FrameworkElement>(element)) return Find(typeid(FrameworkElement));
        return nullptr;
    }
    // Values that are not elements are looked up by the type they are boxed as, which for shared
    // objects is the key AddBoxedType adds.
    return Find(object.Type());
}

// Reads the table directly instead of calling Find, which would re-enter the platform fill when a
// registration function asks for a type. A missing type is an error here, not a null result,
// because the caller wants to add to an existing entry.
XamlTypeInfo& RegisteredType(std::type_index type) {
    auto& r = TheRegistry();
    const auto it = r.byType.find(type);
    if (it == r.byType.end()) throw InvalidOperationException("A markup type is registered after an entry that adds to it.");
    return *it->second;
}

// Pass a reference that Register returned: the table keeps only its address.
void XamlTypeRegistry::AddBoxedType(XamlTypeInfo& info, std::type_index boxedType) { TheRegistry().byType[boxedType] = &info; }

// The nearest type wins, so a property registered on a derived type hides one of the same name on
// its base. The climb ends at a type without a base or at a base that is not registered.
const DependencyProperty* XamlTypeRegistry::FindProperty(std::type_index type, std::string_view name) {
    for (const XamlTypeInfo* info = Find(type); info; info = info->base ? Find(*info->base) : nullptr) {
        if (const auto* p = DependencyProperty::Find(info->type, name)) return p;
    }
    return nullptr;
}

// The result points into the description's own map, so it lasts as long as that description does.
const XamlMember* XamlTypeRegistry::FindMember(std::type_index type, std::string_view name) {
    for (const XamlTypeInfo* info = Find(type); info; info = info->base ? Find(*info->base) : nullptr) {
        if (const auto it = info->members.find(name); it != info->members.end()) return &it->second;
    }
    return nullptr;
}

const std::function<void(const IInspectable&, const IInspectable&, const std::string&)>* XamlTypeRegistry::FindCollection(
    std::type_index type, std::string_view name) {
    for (const XamlTypeInfo* info = Find(type); info; info = info->base ? Find(*info->base) : nullptr) {
        if (const auto it = info->collections.find(name); it != info->collections.end()) return &it->second;
    }
    return nullptr;
}

bool XamlTypeRegistry::HasEvent(std::type_index type, std::string_view name) {
    for (const XamlTypeInfo* info = Find(type); info; info = info->base ? Find(*info->base) : nullptr) {
        if (info->events.contains(name)) return true;
    }
    return false;
}

// An empty name in a description means the question passes to its base; an empty result means no
// type in the chain names any content.
std::string XamlTypeRegistry::ContentProperty(std::type_index type) {
    for (const XamlTypeInfo* info = Find(type); info; info = info->base ? Find(*info->base) : nullptr) {
        if (!info->contentProperty.empty()) return info->contentProperty;
    }
    return {};
}

void XamlTypeRegistry::RegisterTextConverter(std::type_index type, std::function<IInspectable(std::string_view)> converter) {
    TheRegistry().converters[type] = std::move(converter);
}

IInspectable XamlTypeRegistry::FromText(std::type_index type, std::string_view text) {
    EnsurePlatformTypes();
    auto& r = TheRegistry();
    const auto it = r.converters.find(type);
    if (it == r.converters.end()) throw FormatException("No text form for the property's type: " + std::string(text));
    return it->second(text);
}

// Null, a value already of the right type and a target that takes any object return at once. An
// int32 of 42 bound to a string target becomes "42", and the text "True" bound to a bool target
// becomes true.
IInspectable XamlTypeRegistry::ConvertForTarget(const IInspectable& value, std::type_index targetType) {
    if (value.IsNull() || value.Type() == targetType || targetType == std::type_index(typeid(IInspectable))) return value;
    if (targetType == std::type_index(typeid(std::string))) {
        if (const auto* i = value.TryUnbox<std::int32_t>()) return box_value(std::to_string(*i));
        if (const auto* l = value.TryUnbox<std::int64_t>()) return box_value(std::to_string(*l));
    }
    if (const auto* text = value.TryUnbox<std::string>()) {
        EnsurePlatformTypes();
        // Asking first keeps a text whose target has no converter as it is, where FromText would
        // throw. Text that the converter refuses still throws.
        if (TheRegistry().converters.contains(targetType)) return FromText(targetType, *text);
    }
    return value;
}

}  // namespace Platform::Xaml::Markup
