/*
 * Checks two text parsers on literal input, without a device or a file: one packs a kernel release
 * into a decimal number, the other reads contacts from vCards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/system/Contacts.h"
#include "platform/system/DeviceProfile.h"

using Platform::ApplicationModel::Contacts::ParseVCards;
using Platform::System::Profile::AnalyticsInfo;

namespace {

// Each number takes 16 bits, the first at bit 48 and the fourth at bit 0, so the 18 in
// "6.1.0-18-amd64" is added unshifted. A number too large for its field is held at 65535, and
// "rc1" adds nothing.
TEST(KernelReleaseTest, PacksUpToFourNumbers) {
    EXPECT_EQ(AnalyticsInfo::PackKernelRelease("6.1.0-18-amd64"), std::to_string((6ull << 48) | (1ull << 32) | 18));
    EXPECT_EQ(AnalyticsInfo::PackKernelRelease("5.15.0"), std::to_string((5ull << 48) | (15ull << 32)));
    EXPECT_EQ(AnalyticsInfo::PackKernelRelease("6.8.0-rc1"), std::to_string((6ull << 48) | (8ull << 32)));
    EXPECT_EQ(AnalyticsInfo::PackKernelRelease("70000.1"), std::to_string((65535ull << 48) | (1ull << 32)));
    EXPECT_EQ(AnalyticsInfo::PackKernelRelease(""), "0");
}

// A line break followed by a blank continues the line, which joins the address. Lines outside a
// card and a card without its end are dropped, leaving two contacts.
TEST(VCardTest, ReadsFoldedLinesEscapesGroupsAndStructuredNames) {
    const auto contacts = ParseVCards(
        "BEGIN:VCARD\nN:Hopper;Grace;Brewster;;\nitem1.EMAIL;type=INTERNET:grace@\n example.org\nEND:VCARD\n"
        "TEL:outside any card\n"
        "begin:vcard\nFN:Smith\\, Jr.\\; Esq.\nEND:VCARD\n"
        "BEGIN:VCARD\nFN:Unfinished\n");
    ASSERT_EQ(contacts.size(), 2u);
    EXPECT_EQ(contacts[0]->DisplayName(), "Grace Hopper");
    EXPECT_EQ(contacts[0]->FirstName(), "Grace");
    EXPECT_EQ(contacts[0]->LastName(), "Hopper");
    EXPECT_EQ(contacts[0]->Emails(), std::vector<std::string>{"grace@example.org"});
    EXPECT_TRUE(contacts[0]->Phones().empty());
    EXPECT_EQ(contacts[1]->DisplayName(), "Smith, Jr.; Esq.");
}

}  // namespace
