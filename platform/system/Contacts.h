#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/async/Task.h"
#include "platform/storage/StorageWorker.h"

// The user's contacts, read from vCard files (*.vcf, one or more cards each) in the contacts folder:
// $QUILLORA_CONTACTS_DIR, else $XDG_DATA_HOME/contacts (~/.local/share/contacts). A missing folder is a store
// without contacts; a folder that cannot be read, or QUILLORA_CONTACTS_ACCESS set to "denied", refuses access.
namespace Platform::ApplicationModel::Contacts {

class Contact {
public:
    const std::string& DisplayName() const { return _displayName; }
    void DisplayName(std::string value) { _displayName = std::move(value); }
    const std::string& FirstName() const { return _firstName; }
    void FirstName(std::string value) { _firstName = std::move(value); }
    const std::string& LastName() const { return _lastName; }
    void LastName(std::string value) { _lastName = std::move(value); }
    const std::vector<std::string>& Phones() const { return _phones; }
    std::vector<std::string>& Phones() { return _phones; }
    const std::vector<std::string>& Emails() const { return _emails; }
    std::vector<std::string>& Emails() { return _emails; }

private:
    std::string _displayName;
    std::string _firstName;
    std::string _lastName;
    std::vector<std::string> _phones;
    std::vector<std::string> _emails;
};

enum class ContactBatchStatus { Success = 0, ServerSearchSyncManagerError = 1, ServerSearchUnknownError = 2 };

class ContactBatch {
public:
    ContactBatch(std::vector<std::shared_ptr<Contact>> contacts, ContactBatchStatus status)
        : _contacts(std::move(contacts)), _status(status) {}
    const std::vector<std::shared_ptr<Contact>>& Contacts() const { return _contacts; }
    ContactBatchStatus Status() const { return _status; }

private:
    std::vector<std::shared_ptr<Contact>> _contacts;
    ContactBatchStatus _status;
};

// Reads the folder's files in name order, a batch at a time; an empty batch means the end. Files above
// MaxFileBytes are passed over.
class ContactReader {
public:
    static constexpr std::size_t BatchSize = 100;
    static constexpr std::uintmax_t MaxFileBytes = 8u << 20;

    explicit ContactReader(std::filesystem::path folder) : _folder(std::move(folder)) {}
    Async::Task<std::shared_ptr<ContactBatch>> ReadBatchAsync();

private:
    struct State {
        std::filesystem::path folder;
        bool listed = false;
        std::vector<std::filesystem::path> files;
        std::size_t nextFile = 0;
        std::vector<std::shared_ptr<Contact>> pending;
        std::size_t taken = 0;
    };
    std::filesystem::path _folder;
    std::shared_ptr<State> _state;
    // Batches asked for before the last one came back are read after it, in order.
    Storage::Detail::SerialQueue _queue;
};

class ContactStore {
public:
    explicit ContactStore(std::filesystem::path folder) : _folder(std::move(folder)) {}
    std::shared_ptr<ContactReader> GetContactReader() const { return std::make_shared<ContactReader>(_folder); }

private:
    std::filesystem::path _folder;
};

enum class ContactStoreAccessType { AppContactsReadWrite = 0, AllContactsReadOnly = 1, AllContactsReadWrite = 2 };

class ContactManager {
public:
    // Null when access is refused. Only AllContactsReadOnly is offered; the other access types are refused.
    static Async::Task<std::shared_ptr<ContactStore>> RequestStoreAsync(ContactStoreAccessType accessType);
    static std::filesystem::path ContactsFolder();
};

// The cards of one vCard text; a card without FN takes its name from N.
std::vector<std::shared_ptr<Contact>> ParseVCards(const std::string& text);

}  // namespace Platform::ApplicationModel::Contacts
