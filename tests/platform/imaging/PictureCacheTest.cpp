#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/async/Dispatcher.h"
#include "platform/imaging/PictureCache.h"
#include "platform/imaging/RemotePicture.h"
#include "platform/net/NetworkSettings.h"
#include "servicedouble/Server.h"
#include "tests/support/DoubleTest.h"

using namespace Platform;
using namespace Platform::Imaging;

namespace {

// Nothing here opens a window; Qt must not look for a display either.
const bool offscreen = [] { return setenv("QT_QPA_PLATFORM", "offscreen", 1) == 0; }();

const std::string Host = "http://" + std::string(ServiceDouble::HostName);
constexpr std::size_t PictureBytes = 64 * 36 * 4;  // one decoded cover

using TestSupport::Await;

class PictureCacheTest : public TestSupport::DoubleTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(offscreen);
        DoubleTest::SetUp();
        Net::NetworkSettings::DefaultUserAgent("QuilloraTest/1.0 (pictures)");
    }
    void TearDown() override {
        DoubleTest::TearDown();
        Net::NetworkSettings::DefaultUserAgent(std::nullopt);
    }

    std::size_t RequestsFor(const std::string& path) const {
        std::size_t count = 0;
        for (const auto& request : server.Requests()) count += request.path == path ? 1 : 0;
        return count;
    }

    PictureCache cache;
};

TEST_F(PictureCacheTest, DecodesJpegAndPngCoversFetchedWithTheDefaultUserAgent) {
    for (const std::string path : {"/cover/7.jpg", "/cover/7_frame.png"}) {
        const QImage image = Await(cache.LoadAsync(Host + path));
        ASSERT_FALSE(image.isNull()) << path;
        EXPECT_EQ(image.width(), 64);
        EXPECT_EQ(image.height(), 36);
    }
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    for (const auto& request : requests) EXPECT_EQ(request.Header("User-Agent"), "QuilloraTest/1.0 (pictures)");
}

TEST_F(PictureCacheTest, AKeptOrLoadingPictureIsNotFetchedAgain) {
    const std::string address = Host + "/cover/8.jpg";
    auto first = cache.LoadAsync(address);
    auto second = cache.LoadAsync(address);  // while the first is on its way
    EXPECT_FALSE(Await(first).isNull());
    EXPECT_FALSE(Await(second).isNull());
    auto third = cache.LoadAsync(address);
    EXPECT_TRUE(third.IsCompleted());
    EXPECT_EQ(Await(third), Await(first));
    EXPECT_EQ(RequestsFor("/cover/8.jpg"), 1u);
}

struct FailureCase {
    const char* name;
    const char* address;
    bool reachesServer;
};

class PictureFailureTest : public PictureCacheTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(PictureFailureTest, GivesNoPictureAndKeepsNothing) {
    server.SetReply("/cover/text.jpg", {200, "image/jpeg", "these bytes are no picture"});
    const std::string address = GetParam().address;
    EXPECT_TRUE(Await(cache.LoadAsync(address)).isNull());
    EXPECT_EQ(cache.Count(), 0u);
    EXPECT_EQ(!server.Requests().empty(), GetParam().reachesServer);
    // Failures are not kept: a second load asks again.
    EXPECT_TRUE(Await(cache.LoadAsync(address)).isNull());
    EXPECT_EQ(server.Requests().size(), GetParam().reachesServer ? 2u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, PictureFailureTest, ::testing::Values(
    FailureCase{"not_found", "http://quillora.test/cover/none.gif", true},
    FailureCase{"not_a_picture", "http://quillora.test/cover/text.jpg", true},
    FailureCase{"unreachable_host", "http://unreachable.invalid/cover/1.jpg", false},
    FailureCase{"not_an_address", "cover/1.jpg", false},
    FailureCase{"empty", "", false},
    FailureCase{"other_scheme", "ftp://quillora.test/cover/1.jpg", false}),
    [](const ::testing::TestParamInfo<FailureCase>& c) { return std::string(c.param.name); });

TEST_F(PictureCacheTest, TheLeastRecentlyUsedPictureGoesWhenTheCapacityIsReached) {
    cache.Capacity(2 * PictureBytes);
    const auto a = Host + "/cover/1.jpg", b = Host + "/cover/2.jpg", c = Host + "/cover/3.jpg";
    Await(cache.LoadAsync(a));
    Await(cache.LoadAsync(b));
    ASSERT_TRUE(cache.TryGet(a).has_value());  // a is now used more recently than b
    Await(cache.LoadAsync(c));
    EXPECT_EQ(cache.Count(), 2u);
    EXPECT_EQ(cache.SizeInBytes(), 2 * PictureBytes);
    EXPECT_TRUE(cache.TryGet(a).has_value());
    EXPECT_FALSE(cache.TryGet(b).has_value());
    EXPECT_TRUE(cache.TryGet(c).has_value());

    cache.Capacity(PictureBytes);
    EXPECT_EQ(cache.Count(), 1u);
    EXPECT_TRUE(cache.TryGet(c).has_value());
}

TEST_F(PictureCacheTest, ARemotePictureOpensOnTheUiThreadAndARecycledOneAtOnce) {
    const std::string address = Host + "/cover/11.jpg";
    auto picture = RemotePicture::FromAddress(address, cache);
    EXPECT_EQ(picture->State(), PictureState::Loading);
    EXPECT_TRUE(picture->Image().isNull());
    int changes = 0;
    picture->Changed([&](const RemotePicture& sender) {
        EXPECT_TRUE(Async::Dispatcher::UI().HasThreadAccess());
        EXPECT_EQ(&sender, picture.get());
        ++changes;
    });
    ASSERT_TRUE(Async::Dispatcher::UI().RunUntil([&] { return changes > 0; }, std::chrono::seconds(20)));
    EXPECT_EQ(picture->State(), PictureState::Opened);
    EXPECT_EQ(picture->Image().width(), 64);

    auto recycled = RemotePicture::FromAddress(address, cache);
    EXPECT_EQ(recycled->State(), PictureState::Opened);
    EXPECT_EQ(RequestsFor("/cover/11.jpg"), 1u);
}

TEST_F(PictureCacheTest, ARemotePictureWhoseFetchFailsShowsNothing) {
    auto picture = RemotePicture::FromAddress(Host + "/cover/missing.bmp", cache);
    bool changed = false;
    picture->Changed([&](const RemotePicture&) { changed = true; });
    ASSERT_TRUE(Async::Dispatcher::UI().RunUntil([&] { return changed; }, std::chrono::seconds(20)));
    EXPECT_EQ(picture->State(), PictureState::Failed);
    EXPECT_TRUE(picture->Image().isNull());

    auto malformed = RemotePicture::FromAddress("::not an address::", cache);
    EXPECT_EQ(malformed->State(), PictureState::Failed);
}

}  // namespace
