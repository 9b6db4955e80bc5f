/*
 * Turns the vCard files of a folder into batches of contacts. RequestStoreAsync decides on access
 * and yields a store, whose readers each go through the files on a serial queue of their own. A
 * batch is filled by parsing one file at a time: ReadFile loads the text, Unfold joins its
 * continued lines, and ParseVCards builds the cards. Cards left over when a batch is full wait in
 * the reader's state for the next call.
 */
#include "platform/system/Contacts.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string_view>

#include "platform/storage/StorageWorker.h"

namespace Platform::ApplicationModel::Contacts {

namespace {

// Changes ASCII letters only, so it does not depend on the locale and leaves the bytes of UTF-8
// text intact.
std::string Upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

// vCard's text escapes: "\n" and "\N" a line end, "\," "\;" "\\" the character itself.
std::string Unescape(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (value[i] == '\\' && i + 1 < value.size()) {
            const char next = value[++i];
            out += (next == 'n' || next == 'N') ? '\n' : next;
        } else {
            out += value[i];
        }
    }
    return out;
}

// The components of a structured value split at unescaped ";".
std::vector<std::string> Components(std::string_view value) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // Runs one step past the last character to close the final component: "Doe;Jane" is cut at 3
    // and again at 8. An empty value gives one empty component.
    for (std::size_t i = 0; i <= value.size(); ++i) {
        if (i == value.size() || (value[i] == ';' && (i == 0 || value[i - 1] != '\\'))) {
            parts.push_back(Unescape(value.substr(start, i - start)));
            start = i + 1;
        }
    }
    return parts;
}

// Logical lines: a line that begins with a blank or a tab continues the one before it.
std::vector<std::string> Unfold(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + start, end - start);
        // The carriage return must go before lines are joined, or it would end up inside the
        // value.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!line.empty() && (line.front() == ' ' || line.front() == '\t') && !lines.empty()) {
            // Only the first blank or tab is dropped: "FN:Jo" followed by " hn" becomes "FN:John".
            lines.back().append(line.substr(1));
        } else {
            lines.emplace_back(line);
        }
        start = end + 1;
    }
    return lines;
}

// Does not throw for a folder that is missing or cannot be opened; the list is then empty and so
// is the first batch.
std::vector<std::filesystem::path> ListCards(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (it->is_regular_file(error) && Upper(it->path().extension().string()) == ".VCF") files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string ReadFile(const std::filesystem::path& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    // The size is checked before anything is loaded. An empty text holds no cards, so the file is
    // passed over and reading goes on; a file of exactly MaxFileBytes is still read.
    if (error || size > ContactReader::MaxFileBytes) return {};
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

// card is null outside BEGIN and END, which makes the loop ignore properties there. Lines without
// a colon and unknown properties are skipped, so odd input costs only those lines.
std::vector<std::shared_ptr<Contact>> ParseVCards(const std::string& text) {
    std::vector<std::shared_ptr<Contact>> contacts;
    std::shared_ptr<Contact> card;
    for (const auto& line : Unfold(text)) {
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        // Both views point into line and are valid only for this round of the loop.
        const std::string_view head(line.data(), colon);
        const std::string_view value(line.data() + colon + 1, line.size() - colon - 1);
        // A group prefix ("item1.TEL") and the parameters do not change what the property is.
        std::string name = Upper(head.substr(0, head.find(';')));
        // Parameters are already cut off, so a dot inside them does no harm. In "ITEM1.TEL" the
        // dot is at 5, and erasing 6 characters leaves "TEL".
        if (const auto dot = name.rfind('.'); dot != std::string::npos) name.erase(0, dot + 1);
        if (name == "BEGIN" && Upper(value) == "VCARD") {
            // A BEGIN inside an open card drops the unfinished one.
            card = std::make_shared<Contact>();
        } else if (!card) {
            continue;
        } else if (name == "END") {
            // Decided at END because FN may come after N. "Jane" and "Doe" give "Jane Doe"; with
            // just one of them no blank is added.
            if (card->DisplayName().empty()) {
                std::string joined = card->FirstName();
                if (!joined.empty() && !card->LastName().empty()) joined += ' ';
                card->DisplayName(joined + card->LastName());
            }
            // Only END hands a card over, so a card cut off by the end of the text is left out.
            contacts.push_back(std::move(card));
            card = nullptr;
        } else if (name == "FN") {
            card->DisplayName(Unescape(value));
        } else if (name == "N") {
            // The family name comes first: "Doe;Jane" sets LastName to "Doe" and FirstName to
            // "Jane".
            const auto parts = Components(value);
            card->LastName(parts.empty() ? "" : parts[0]);
            card->FirstName(parts.size() > 1 ? parts[1] : "");
        } else if (name == "TEL") {
            card->Phones().push_back(Unescape(value));
        } else if (name == "EMAIL") {
            card->Emails().push_back(Unescape(value));
        }
    }
    return contacts;
}

// The state is created on the first call, without a lock, so calls on one reader must not run at
// the same moment. After that only the queued jobs touch its contents, one after another, and
// their shared pointer keeps it alive if the reader goes away.
Async::Task<std::shared_ptr<ContactBatch>> ContactReader::ReadBatchAsync() {
    if (!_state) {
        _state = std::make_shared<State>();
        _state->folder = _folder;
    }
    return Storage::Detail::RunAsync(_queue, [state = _state] {
        // The folder is listed once; files added later are not seen by this reader.
        if (!state->listed) {
            state->files = ListCards(state->folder);
            state->listed = true;
        }
        std::vector<std::shared_ptr<Contact>> batch;
        // With files of 60 and 70 cards the first batch takes 60 and 40, the second the remaining
        // 30, and the third is empty. A file without cards just leads on to the next one, so an
        // empty batch does mean the end.
        while (batch.size() < BatchSize) {
            if (state->taken < state->pending.size()) {
                batch.push_back(state->pending[state->taken++]);
                continue;
            }
            if (state->nextFile >= state->files.size()) break;
            state->pending = ParseVCards(ReadFile(state->files[state->nextFile++]));
            state->taken = 0;
        }
        return std::make_shared<ContactBatch>(std::move(batch), ContactBatchStatus::Success);
    });
}

// A variable that is set but empty counts as unset. The folder is not checked here and may not
// exist.
std::filesystem::path ContactManager::ContactsFolder() {
    if (const char* folder = std::getenv("QUILLORA_CONTACTS_DIR"); folder && *folder) return folder;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) return std::filesystem::path(data) / "contacts";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home ? home : "") / ".local" / "share" / "contacts";
}

Async::Task<std::shared_ptr<ContactStore>> ContactManager::RequestStoreAsync(ContactStoreAccessType accessType) {
    return Storage::Detail::RunAsync([accessType]() -> std::shared_ptr<ContactStore> {
        const char* setting = std::getenv("QUILLORA_CONTACTS_ACCESS");
        if (accessType != ContactStoreAccessType::AllContactsReadOnly) return nullptr;
        if (setting && std::string_view(setting) == "denied") return nullptr;
        const auto folder = ContactsFolder();
        std::error_code error;
        // Listing a folder needs read permission and reaching its files needs execute permission.
        // A missing folder passes, and the store is then simply empty.
        if (std::filesystem::exists(folder, error) && ::access(folder.c_str(), R_OK | X_OK) != 0) return nullptr;
        return std::make_shared<ContactStore>(folder);
    });
}

}  // namespace Platform::ApplicationModel::Contacts
