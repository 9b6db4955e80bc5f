/*
 * Fetches cover pictures from the shared double over plain HTTP. The path decides the outcome: its
 * ending selects JPEG or PNG, its name selects the content, and an ending that is neither gives
 * 404. The last test ties this to the catalogue by following the addresses stored in its rooms.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/servicedouble/DoubleFixture.h"

namespace ServiceDouble::Testing {
namespace {

struct CoverCase {
    const char* path;
    const char* contentType;
    // The first bytes expected in the body, which show the real format independently of the
    // Content-Type header.
    std::string magic;
};

class CoverPictureTest : public DoubleTest, public ::testing::WithParamInterface<CoverCase> {};

TEST_P(CoverPictureTest, ServesThePictureKindTheNameAsksFor) {
    const auto reply = HttpClient(server)->Get(GetParam().path);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(reply->get_header_value("Content-Type"), GetParam().contentType);
    EXPECT_EQ(reply->body.substr(0, GetParam().magic.size()), GetParam().magic);
}

INSTANTIATE_TEST_SUITE_P(Table, CoverPictureTest,
                         ::testing::Values(CoverCase{"/cover/1001.jpg", "image/jpeg", "\xFF\xD8\xFF"},
                                           CoverCase{"/cover/1001_l.jpg", "image/jpeg", "\xFF\xD8\xFF"},
                                           CoverCase{"/cover/1001_frame.png", "image/png", "\x89PNG\r\n\x1A\n"},
                                           CoverCase{"/cover/category-3.png", "image/png", "\x89PNG\r\n\x1A\n"}));

TEST_F(DoubleTest, CoverPicturesAreTheSameForOneNameAndDifferBetweenNames) {
    auto client = HttpClient(server);
    const auto first = client->Get("/cover/1001.png");
    const auto again = client->Get("/cover/1001.png");
    const auto other = client->Get("/cover/1002.png");
    ASSERT_TRUE(first && again && other);
    EXPECT_EQ(first->body, again->body);
    EXPECT_NE(first->body, other->body);
}

TEST_F(DoubleTest, CoverPathsWithoutAPictureKindAndBareCoverFolderAreNotFound) {
    auto client = HttpClient(server);
    for (const char* path : {"/cover/1001.gif", "/cover/1001", "/cover/"}) {
        const auto reply = client->Get(path);
        // A 404 is still a complete reply; this check fails only when the transfer itself did.
        ASSERT_TRUE(reply) << path;
        EXPECT_EQ(reply->status, 404) << path;
    }
}

TEST_F(DoubleTest, EveryCoverAddressOfTheCatalogueIsServed) {
    auto client = HttpClient(server);
    const std::string prefix = "http://" + std::string(HostName);
    int checked = 0;
    for (const auto* listing : {&server.Data().Rooms(Listing::Gaming), &server.Data().Rooms(Listing::Showbiz)}) {
        for (const Room& room : *listing) {
            for (const auto& address : {room.cover_m, room.cover_l, room.data5}) {
                // Caps the requests at 60 across both listings. Absent addresses do not count, so
                // the final check also proves that the catalogue holds at least 60.
                if (!address || checked >= 60) continue;
                ASSERT_EQ(address->substr(0, prefix.size()), prefix);
                const auto reply = client->Get(address->substr(prefix.size()));
                ASSERT_TRUE(reply) << *address;
                EXPECT_EQ(reply->status, 200) << *address;
                ++checked;
            }
        }
    }
    EXPECT_EQ(checked, 60);
}

}  // namespace
}  // namespace ServiceDouble::Testing
