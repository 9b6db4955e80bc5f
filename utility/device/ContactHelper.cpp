#include "utility/device/ContactHelper.h"

#include "platform/net/Uri.h"
#include "platform/services/Launcher.h"
#include "platform/system/MessageDialog.h"

namespace Halvo::Utils::Application {

using namespace Platform::ApplicationModel::Contacts;

Platform::Async::Task<std::optional<ContactHelper::ContactList>> ContactHelper::GetAllContactsAsync() {
    const auto store = co_await ContactManager::RequestStoreAsync(ContactStoreAccessType::AllContactsReadOnly);
    if (!store) {
        co_await Platform::UI::Popups::MessageDialog("We need access to your contacts.").ShowAsync();
        co_await Platform::System::Launcher::LaunchUriAsync(Platform::Net::Uri("ms-settings:privacy-contacts"));
        co_return std::nullopt;
    }
    const auto reader = store->GetContactReader();
    auto batch = co_await reader->ReadBatchAsync();
    ContactList contacts;
    while (!batch->Contacts().empty()) {
        contacts.insert(contacts.end(), batch->Contacts().begin(), batch->Contacts().end());
        batch = co_await reader->ReadBatchAsync();
    }
    co_return contacts;
}

}  // namespace Halvo::Utils::Application
