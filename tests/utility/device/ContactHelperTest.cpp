/*
 * Tests how the contact list is read from vCard files and what happens when access is refused. The
 * fixture steers the platform through environment variables, a dialog presenter and a small shell
 * script that stands in for the program that opens links. On refusal the order matters: the dialog
 * is shown, the user dismisses it, the settings page is opened, and only then does the task finish
 * without a list.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/async/Task.h"
#include "platform/services/Launcher.h"
#include "platform/system/Contacts.h"
#include "platform/system/MessageDialog.h"
#include "tests/support/Await.h"
#include "utility/device/ContactHelper.h"

using Halvo::Utils::Application::ContactHelper;
using Platform::UI::Popups::MessageDialog;
using namespace Platform::ApplicationModel::Contacts;
using TestSupport::Await;

namespace {

// Builds one card with the CRLF line ends that vCard uses. The extra text goes in as it is, so it
// must end with its own line end or it would run into the END line.
std::string Card(const std::string& name, const std::string& extra = "") {
    return "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:" + name + "\r\n" + extra + "END:VCARD\r\n";
}

// A contacts folder of the test's own, a dialog that the test answers and an opener that records launches.
class ContactHelperTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test runs in parallel processes out of each other's folders.
        root = std::filesystem::temp_directory_path() / ("quillora-contacts-" + std::to_string(::getpid()));
        std::filesystem::remove_all(root);
        folder = root / "contacts";
        std::filesystem::create_directories(folder);
        ::setenv("QUILLORA_CONTACTS_DIR", folder.c_str(), 1);
        launches = root / "launches.txt";
        const auto opener = root / "opener";
        // The script appends its first argument as one line, so each launch leaves a line in the
        // file and no real program is started.
        std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << launches.string() << "'\n";
        std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
        Platform::System::Launcher::Opener(opener.string());
        MessageDialog::SetPresenter([this](const MessageDialog& dialog) {
            shown.push_back(dialog.Content());
            titles.push_back(dialog.Title());
            // Nothing may be launched before the user has dismissed the dialog.
            launchedBeforeDismissal = std::filesystem::exists(launches);
            return Platform::Async::CompletedTask();
        });
    }
    // The presenter, the opener and the variables belong to the whole process, not to this object.
    // The presenter also holds a pointer to the fixture, so it must be gone before the fixture is
    // destroyed.
    void TearDown() override {
        MessageDialog::SetPresenter(nullptr);
        Platform::System::Launcher::Opener(std::nullopt);
        ::unsetenv("QUILLORA_CONTACTS_DIR");
        ::unsetenv("QUILLORA_CONTACTS_ACCESS");
        std::filesystem::remove_all(root);
    }
    void Write(const std::string& name, const std::string& text) { std::ofstream(folder / name, std::ios::binary) << text; }
    // If nothing was launched the file does not exist, and the result is an empty text.
    std::string Launches() const {
        std::ifstream in(launches);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static std::vector<std::string> Names(const ContactHelper::ContactList& contacts) {
        std::vector<std::string> names;
        for (const auto& contact : contacts) names.push_back(contact->DisplayName());
        return names;
    }

    std::filesystem::path root, folder, launches;
    std::vector<std::string> shown, titles;
    bool launchedBeforeDismissal = false;
};

TEST_F(ContactHelperTest, AStoreWithoutContactsGivesAnEmptyList) {
    const auto contacts = Await(ContactHelper::GetAllContactsAsync());
    ASSERT_TRUE(contacts.has_value());
    EXPECT_TRUE(contacts->empty());
    EXPECT_TRUE(shown.empty());

    // A missing folder must behave like an empty one and give a list with no entries; an absent
    // list is kept for refused access.
    std::filesystem::remove_all(folder);
    const auto none = Await(ContactHelper::GetAllContactsAsync());
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->empty());
}

TEST_F(ContactHelperTest, ReadsEveryCardOfEveryFileAcrossBatches) {
    std::string many;
    for (int i = 0; i < 250; ++i) many += Card("Person " + std::to_string(i));
    // The file b.vcf is written first, yet a.VCF must come first in the result, so the order
    // follows the names. The upper-case ending counts as a card file, while notes.txt is ignored:
    // 250 + 1 gives 251.
    Write("b.vcf", many);
    Write("a.VCF", Card("Ada Lovelace", "TEL;TYPE=cell:+44 20 7946 0000\r\nEMAIL:ada@example.org\r\n"));
    Write("notes.txt", Card("Not a contact"));
    const auto contacts = Await(ContactHelper::GetAllContactsAsync());
    ASSERT_TRUE(contacts.has_value());
    ASSERT_EQ(contacts->size(), 251u);
    EXPECT_EQ(contacts->front()->DisplayName(), "Ada Lovelace");
    EXPECT_EQ(contacts->front()->Phones(), std::vector<std::string>{"+44 20 7946 0000"});
    EXPECT_EQ(contacts->front()->Emails(), std::vector<std::string>{"ada@example.org"});
    EXPECT_EQ((*contacts)[1]->DisplayName(), "Person 0");
    EXPECT_EQ(contacts->back()->DisplayName(), "Person 249");
}

TEST_F(ContactHelperTest, AFileAboveTheBoundIsPassedOver) {
    Write("a.vcf", Card("Kept"));
    // Cards are added until the text is just past the bound, by at most one card of about 4 KB.
    // They are well formed, so only the size can be the reason to drop them.
    std::string huge;
    while (huge.size() <= ContactReader::MaxFileBytes) huge += Card("Dropped", "NOTE:" + std::string(4000, 'x') + "\r\n");
    Write("b.vcf", huge);
    Write("c.vcf", Card("Also kept"));
    const auto contacts = Await(ContactHelper::GetAllContactsAsync());
    ASSERT_TRUE(contacts.has_value());
    EXPECT_EQ(Names(*contacts), (std::vector<std::string>{"Kept", "Also kept"}));
}

TEST_F(ContactHelperTest, RefusedAccessTellsTheUserOpensTheSettingsAndYieldsNothing) {
    Write("a.vcf", Card("Ada"));
    ::setenv("QUILLORA_CONTACTS_ACCESS", "denied", 1);
    const auto contacts = Await(ContactHelper::GetAllContactsAsync());
    // Refusal gives no list at all, which a caller can tell from an address book that is empty.
    EXPECT_FALSE(contacts.has_value());
    EXPECT_EQ(shown, std::vector<std::string>{"We need access to your contacts."});
    EXPECT_EQ(titles, std::vector<std::string>{""});
    EXPECT_FALSE(launchedBeforeDismissal);
    EXPECT_EQ(Launches(), "ms-settings:privacy-contacts\n");
}

TEST_F(ContactHelperTest, TheYieldComesOnlyAfterTheDialogIsDismissed) {
    ::setenv("QUILLORA_CONTACTS_ACCESS", "denied", 1);
    // A task that the test completes by hand plays the part of a dialog that stays open.
    Platform::Async::TaskCompletionSource<void> dismissal;
    MessageDialog::SetPresenter([&](const MessageDialog&) { return dismissal.GetTask(); });
    const auto task = ContactHelper::GetAllContactsAsync();
    Platform::Async::Dispatcher::UI().BindToCurrentThread();
    // The condition is never true, so the dispatcher runs for the full 100 milliseconds. That
    // gives the helper time to go on too early, which the two checks below would catch.
    Platform::Async::Dispatcher::UI().RunUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_FALSE(task.IsCompleted());
    EXPECT_FALSE(std::filesystem::exists(launches));
    dismissal.TrySetResult();
    EXPECT_FALSE(Await(task).has_value());
    EXPECT_EQ(Launches(), "ms-settings:privacy-contacts\n");
}

}  // namespace
