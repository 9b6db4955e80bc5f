#include "app/Program.h"

#include <optional>

#include "app/App.h"

namespace Quillora {

namespace {
// The one App of the process; the platform's application object lives until the process ends.
std::unique_ptr<App> application;
}  // namespace

Platform::Xaml::ApplicationInitializationCallback& Program::Callback() {
    static std::optional<Platform::Xaml::ApplicationInitializationCallback> callback;
    if (!callback) {
        callback = [](const Platform::Xaml::ApplicationInitializationCallbackParams&) { application = std::make_unique<App>(); };
    }
    return *callback;
}

void Program::Main(const std::vector<std::string>&) { Platform::Xaml::Application::Start(Callback()); }

}  // namespace Quillora
