#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/async/Task.h"
#include "platform/system/Contacts.h"

namespace Halvo::Utils::Application {

class ContactHelper {
public:
    using ContactList = std::vector<std::shared_ptr<Platform::ApplicationModel::Contacts::Contact>>;

    // Every contact, batch after batch; an empty list for a store without contacts. When access is refused it
    // tells the user, opens the contacts privacy settings and yields nothing.
    static Platform::Async::Task<std::optional<ContactList>> GetAllContactsAsync();
};

}  // namespace Halvo::Utils::Application
