/*
 * Gathers the user's contacts into one list by draining the contact store's batch reader, or leads
 * the user to the privacy settings when no store is granted.
 */
#include "utility/device/ContactHelper.h"

#include "platform/net/Uri.h"
#include "platform/services/Launcher.h"
#include "platform/system/MessageDialog.h"

namespace Halvo::Utils::Application {

using namespace Platform::ApplicationModel::Contacts;

Platform::Async::Task<std::optional<ContactHelper::ContactList>> ContactHelper::GetAllContactsAsync() {
    const auto store = co_await ContactManager::RequestStoreAsync(ContactStoreAccessType::AllContactsReadOnly);
    if (!store) {
        const Platform::UI::Popups::MessageDialog dialog("We need access to your contacts.");
        co_await dialog.ShowAsync();
        const Platform::Net::Uri settings("ms-settings:privacy-contacts");
        co_await Platform::System::Launcher::LaunchUriAsync(settings);
        // The request is not repeated after the settings open, so a caller has to call again once
        // access is granted.
        co_return std::nullopt;
    }
    const auto reader = store->GetContactReader();
    auto batch = co_await reader->ReadBatchAsync();
    ContactList contacts;
    // An empty batch marks the end, so the next batch is read before the condition is tested
    // again.
    while (!batch->Contacts().empty()) {
        contacts.insert(contacts.end(), batch->Contacts().begin(), batch->Contacts().end());
        batch = co_await reader->ReadBatchAsync();
    }
    co_return contacts;
}

}  // namespace Halvo::Utils::Application
