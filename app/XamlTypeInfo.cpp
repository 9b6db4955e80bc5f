/*
 * Tells the markup system about the application's types before any markup is read. Register fills
 * three tables once: the properties that bindings can read or write, the element types by full
 * name, and the page factories of the frame. LoadApplicationResources runs it before it parses
 * App.xaml, and FullName later reads the same type table to turn a C++ type back into its markup
 * name.
 */
#include "app/XamlTypeInfo.h"

#include <cxxabi.h>

#include <cstdlib>

#include "app/MainPage.h"
#include "app/Pages/PlayerPage.h"
#include "app/UserControls/Banner250300Control.h"
#include "app/UserControls/Banner600300Control.h"
#include "app/UserControls/Banner90728Control.h"
#include "app/common/MyTemplateSelector.h"
#include "app/converters/MarkupTypes.h"
#include "platform/xaml/Bindable.h"
#include "platform/xaml/ServiceElements.h"
#include "platform/xaml/SolidColorBrush.h"
#include "platform/xaml/XamlReader.h"
#include "platform/xaml/XamlTypeRegistry.h"
#include "utility/ui/MarkupTypes.h"

namespace Quillora {

using namespace Platform::Xaml;
using Data::BindableRegistry;
using ViewModels::GameCategoryRootObject;
using ViewModels::MainViewModel;
using ViewModels::Reserve;
using ViewModels::SubTab;
using ViewModels::VeylItem;

namespace {

void RegisterBindables() {
    // Only IsLoading and SelectedIndex get a setter, which unboxes the value as bool or
    // std::int32_t; the other properties are registered with a getter alone.
    BindableRegistry::Register<MainViewModel>()
        .Property("AdUnitId", [](MainViewModel& vm) { return vm.AdUnitId(); })
        .Property("ApplicationId", [](MainViewModel& vm) { return vm.ApplicationId(); })
        .Property("VeylItemList", [](MainViewModel& vm) { return vm.VeylItemList(); })
        .Property(
            "IsLoading", [](MainViewModel& vm) { return vm.IsLoading(); },
            [](MainViewModel& vm, const IInspectable& v) { vm.IsLoading(unbox_value<bool>(v)); })
        .Property("IsShowbiz", [](MainViewModel& vm) { return vm.IsShowbiz(); })
        .Property("IsGaming", [](MainViewModel& vm) { return vm.IsGaming(); })
        .Property("GameCategoryItemList", [](MainViewModel& vm) { return vm.GameCategoryItemList(); })
        .Property("CountryItemList", [](MainViewModel& vm) { return vm.CountryItemList(); })
        .Property("LoadMoreRelayCommand",
                  [](MainViewModel& vm) { return std::static_pointer_cast<Platform::Mvvm::ICommand>(vm.LoadMoreRelayCommand()); })
        .Property(
            "SelectedIndex", [](MainViewModel& vm) { return vm.SelectedIndex(); },
            [](MainViewModel& vm, const IInspectable& v) { vm.SelectedIndex(unbox_value<std::int32_t>(v)); });

    BindableRegistry::Register<VeylItem>()
        .Property("nick_name", [](VeylItem& r) { return r.nick_name; })
        .Property("room_topic", [](VeylItem& r) { return r.room_topic; })
        .Property("data5", [](VeylItem& r) { return r.data5; })
        .Property("cover_m", [](VeylItem& r) { return r.cover_m; })
        .Property("user_count", [](VeylItem& r) { return r.user_count; });
    // "reserve[0]" is the path segment the markup writes for the list's first entry.
    BindableRegistry::Register<GameCategoryRootObject>()
        .Property("title", [](GameCategoryRootObject& r) { return r.title; })
        .Property("reserve[0]", [](GameCategoryRootObject& r) -> IInspectable {
            // The list pointer, the list and its first entry may each be missing; null is returned
            // then, instead of dereferencing nothing.
            if (!r.reserve || r.reserve->empty() || !r.reserve->front()) return nullptr;
            return IInspectable(r.reserve->front());
        });
    BindableRegistry::Register<Reserve>().Property("value", [](Reserve& r) { return r.value; });
    BindableRegistry::Register<SubTab>().Property("title", [](SubTab& r) { return r.title; });

    // Pages and banners expose just MainVM; a binding path that starts there goes on through the
    // MainViewModel properties registered above.
    BindableRegistry::Register<MainPage>().Property("MainVM", [](MainPage& p) { return p.MainVM(); });
    BindableRegistry::Register<Pages::PlayerPage>().Property("MainVM", [](Pages::PlayerPage& p) { return p.MainVM(); });
    BindableRegistry::Register<UserControls::Banner250300Control>().Property(
        "MainVM", [](UserControls::Banner250300Control& c) { return c.MainVM(); });
    BindableRegistry::Register<UserControls::Banner600300Control>().Property(
        "MainVM", [](UserControls::Banner600300Control& c) { return c.MainVM(); });
    BindableRegistry::Register<UserControls::Banner90728Control>().Property(
        "MainVM", [](UserControls::Banner90728Control& c) { return c.MainVM(); });
}

template <class TControl>
void RegisterBanner(const char* name) {
    // Held by reference, so the two assignments below change the registry's own entry and not a
    // copy.
    auto& info = Markup::XamlTypeRegistry::Register<TControl, Controls::UserControl>(name);
    info.contentProperty = "Content";
    info.create = [] {
        // InitializeComponent calls shared_from_this, so the control must already belong to a
        // shared_ptr and cannot load its markup from the constructor.
        auto control = std::make_shared<TControl>();
        control->InitializeComponent();
        return IInspectable(control);
    };
}

void RegisterTypes() {
    using Markup::XamlTypeRegistry;
    // Pages get no create function here, unlike the banners; the frame makes them through the
    // factories registered below, which are keyed by C++ type.
    XamlTypeRegistry::Register<MainPage, Controls::Page>("Quillora.MainPage").contentProperty = "Content";
    XamlTypeRegistry::Register<Pages::PlayerPage, Controls::Page>("Quillora.Pages.PlayerPage").contentProperty = "Content";
    RegisterBanner<UserControls::Banner250300Control>("Quillora.UserControls.Banner250300Control");
    RegisterBanner<UserControls::Banner600300Control>("Quillora.UserControls.Banner600300Control");
    RegisterBanner<UserControls::Banner90728Control>("Quillora.UserControls.Banner90728Control");
    Controls::Frame::RegisterPageType(typeid(MainPage),
                                      [] { return std::static_pointer_cast<Controls::Page>(MainPage::Create()); });
    Controls::Frame::RegisterPageType(typeid(Pages::PlayerPage),
                                      [] { return std::static_pointer_cast<Controls::Page>(Pages::PlayerPage::Create()); });
}

}  // namespace

void XamlTypeInfo::Register() {
    // A function-local static runs its initialiser once, and concurrent first callers wait for it.
    // If a step throws, the static stays uninitialised and the next call runs the whole list
    // again.
    static const bool done = [] {
        Media::SolidColorBrush::RegisterMarkup();
        Converters::RegisterMarkupTypes();
        Common::RegisterTemplateSelectorMarkup();
        Halvo::Utils::Framework::RegisterMarkupTypes();
        Markup::RegisterServiceElements();
        RegisterBindables();
        RegisterTypes();
        return true;
    }();
    (void)done;
}

std::shared_ptr<ResourceDictionary> XamlTypeInfo::LoadApplicationResources() {
    // The application's types have to be registered before the reader meets them in App.xaml.
    Register();
    auto resources = Markup::XamlReader::Load(Markup::AppPackage::ReadText("ms-appx:///App.xaml")).try_as<ResourceDictionary>();
    // The cast gives null when the root element is of another type, so the caller never receives a
    // null dictionary.
    if (!resources) throw Markup::XamlParseException("ms-appx:///App.xaml holds no resource dictionary.");
    return resources;
}

std::string XamlTypeInfo::FullName(std::type_index type) {
    // A registered type answers with the exact name given in RegisterTypes; the steps below serve
    // the types that have no entry.
    if (const auto* info = Markup::XamlTypeRegistry::Find(type)) return info->name;
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    // Falls back to the raw type name when demangling fails. The text is copied here, so the
    // buffer can be released next.
    std::string name = status == 0 && demangled ? demangled : type.name();
    // __cxa_demangle allocates its result with malloc, which makes free the matching release; on
    // failure the pointer is null and free does nothing.
    std::free(demangled);
    // Each search resumes at the dot just written: "A::B::C" becomes "A.B::C" with at = 1, then
    // "A.B.C" with at = 3.
    for (std::size_t at = name.find("::"); at != std::string::npos; at = name.find("::", at)) name.replace(at, 2, ".");
    return name;
}

}  // namespace Quillora
