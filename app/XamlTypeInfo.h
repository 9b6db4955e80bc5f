#pragma once

#include <memory>
#include <string>
#include <typeindex>

#include "platform/xaml/ResourceDictionary.h"

namespace Quillora {

// What a markup compiler would generate from the application's markup: the application's types by their
// full names, the properties its bindings read, and the pages the root frame can show.
class XamlTypeInfo {
public:
    // Repeated calls do nothing more.
    static void Register();
    // The application's resources ("ms-appx:///App.xaml"), the brush "MainBackground" among them.
    static std::shared_ptr<Platform::Xaml::ResourceDictionary> LoadApplicationResources();
    // "Quillora.Pages.PlayerPage" for the player page's type.
    static std::string FullName(std::type_index type);
};

}  // namespace Quillora
