/*
 * Flattens a style chain into one setter list and tells markup how to fill a style's setters and
 * its base.
 */
#include "platform/xaml/Style.h"

#include "platform/xaml/MarkupRegistration.h"

namespace Platform::Xaml {

std::vector<std::shared_ptr<Setter>> Style::AllSetters() const {
    std::vector<std::shared_ptr<Setter>> all;
    // Recursion ends at a style with no base, so the chain must not loop. A base with setters A
    // and B under a style with C gives A, B, C.
    if (_basedOn) all = _basedOn->AllSetters();
    all.insert(all.end(), _setters.begin(), _setters.end());
    return all;
}

}  // namespace Platform::Xaml

namespace Platform::Xaml::Markup {

void RegisterStyleMarkup() {
    auto& style = RegisterType<Style, DependencyObject>("Style", "Setters");
    AddCollection<Style>(style, "Setters", [](Style& owner, const IInspectable& item, const std::string&) {
        owner.Setters().push_back(item.as<Setter>());
    });
    style.members["BasedOn"] = XamlMember{
        xaml_typename<Style>(), [](const IInspectable& t, const IInspectable& v) { t.as<Style>()->BasedOn(v.as<Style>()); }};
    RegisterType<Setter, DependencyObject>("Setter");
}

}  // namespace Platform::Xaml::Markup
