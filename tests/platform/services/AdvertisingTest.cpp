/*
 * Drives InterstitialAd and BannerAd against a TestAdSource that the test answers by hand.
 * RequestAd() leaves a request in the source, MakeReady() or Close() answers it by index, and
 * Pump() then runs what was posted to the UI dispatcher, handlers included, before the test looks
 * at the state. Banners need no pump: Refresh() settles IsShowingAd() at once. The current source
 * is shared by the process, so the fixture installs its own for each test and removes it
 * afterwards.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "platform/async/Dispatcher.h"
#include "platform/services/AdSource.h"
#include "platform/services/BannerAd.h"
#include "platform/services/InterstitialAd.h"

using namespace Platform;
using namespace Platform::Advertising::WinRT::UI;

namespace {

class AdvertisingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Makes the test's thread the UI thread, so that Pump() may run the dispatcher's work
        // here.
        Async::Dispatcher::UI().BindToCurrentThread();
        AdSource::Current(source);
    }
    void TearDown() override { AdSource::Current(nullptr); }

    static void Pump() { Async::Dispatcher::UI().RunUntilIdle(); }

    // Made anew with the fixture for each test, so request indexes start at 0 every time.
    std::shared_ptr<TestAdSource> source = std::make_shared<TestAdSource>();
};

TEST_F(AdvertisingTest, TheDefaultSourceNeverMakesAnInterstitialReady) {
    // Undoes what SetUp() installed; null selects the default source.
    AdSource::Current(nullptr);
    InterstitialAd ad;
    int readyCalls = 0;
    ad.AdReady([&](const InterstitialAd&, const std::any&) { ++readyCalls; });
    ad.RequestAd(AdType::Display, "app", "unit");
    Pump();
    EXPECT_EQ(ad.State(), InterstitialAdState::NotReady);
    ad.Show();
    EXPECT_EQ(ad.State(), InterstitialAdState::NotReady);
    EXPECT_EQ(readyCalls, 0);
}

TEST_F(AdvertisingTest, ARequestGoesToTheSourceAndBecomesReadyOnTheUiThreadWhenAnswered) {
    InterstitialAd ad;
    // Empty until the handler runs, which tells "never called" apart from "called with another
    // advertisement".
    std::optional<InterstitialAd> sender;
    ad.AdReady([&](const InterstitialAd& s, const std::any&) {
        EXPECT_TRUE(Async::Dispatcher::UI().HasThreadAccess());
        EXPECT_EQ(s.State(), InterstitialAdState::Ready);
        sender = s;
    });
    ad.RequestAd(AdType::Display, "9NBLGGH4R315", "1100012345");

    ASSERT_EQ(source->Requests().size(), 1u);
    EXPECT_EQ(source->Requests()[0].adType, AdType::Display);
    EXPECT_EQ(source->Requests()[0].applicationId, "9NBLGGH4R315");
    EXPECT_EQ(source->Requests()[0].adUnitId, "1100012345");
    // Pumping before any answer shows that the request alone does not make the advertisement
    // ready.
    Pump();
    EXPECT_EQ(ad.State(), InterstitialAdState::NotReady);

    // Answered from another thread, as a real source would.
    std::thread([this] { source->MakeReady(0); }).join();
    Pump();
    ASSERT_TRUE(sender.has_value());
    EXPECT_TRUE(*sender == ad);
    EXPECT_EQ(ad.State(), InterstitialAdState::Ready);
    EXPECT_FALSE(source->MakeReady(0));  // one answer per request
}

TEST_F(AdvertisingTest, ShowPutsAReadyAdOnScreenUntilTheSourceClosesIt) {
    InterstitialAd ad;
    ad.RequestAd(AdType::Display, "app", "unit");
    source->MakeReady(0);
    Pump();
    ad.Show();
    EXPECT_EQ(ad.State(), InterstitialAdState::Showing);
    ASSERT_EQ(source->Shown().size(), 1u);
    EXPECT_EQ(source->Shown()[0].adUnitId, "unit");
    ad.Show();  // only a ready advertisement is shown
    EXPECT_EQ(source->Shown().size(), 1u);

    EXPECT_TRUE(source->Close(0));
    Pump();
    EXPECT_EQ(ad.State(), InterstitialAdState::Closed);
}

TEST_F(AdvertisingTest, AReplacedAdStillReportsReadyAndItsOwnerLooksAtTheNewestOne) {
    // The owner keeps only its newest advertisement, as a page's field does.
    std::optional<InterstitialAd> current;
    std::vector<InterstitialAdState> seenByHandler;
    const auto request = [&] {
        // Replaces the owner's handle while the earlier request is still open in the source; that
        // request can still be answered and its handler still runs.
        current = InterstitialAd();
        current->RequestAd(AdType::Display, "app", "unit");
        // Added after the request, which is early enough because nothing answers before
        // MakeReady(). It captures `current` by reference, so the handler of the older
        // advertisement sees the newer one.
        current->AdReady([&](const InterstitialAd&, const std::any&) {
            seenByHandler.push_back(current->State());
            if (current->State() == InterstitialAdState::Ready) current->Show();
        });
    };
    request();
    request();

    source->MakeReady(0);  // the older one, no longer held by its owner
    Pump();
    // The first handler ran, but found the second advertisement, which is not ready, and so showed
    // nothing.
    EXPECT_EQ(seenByHandler, std::vector{InterstitialAdState::NotReady});
    EXPECT_TRUE(source->Shown().empty());

    source->MakeReady(1);
    Pump();
    EXPECT_EQ(seenByHandler, (std::vector{InterstitialAdState::NotReady, InterstitialAdState::Ready}));
    EXPECT_EQ(current->State(), InterstitialAdState::Showing);
    EXPECT_EQ(source->Shown().size(), 1u);
}

TEST_F(AdvertisingTest, ANewRequestOfTheSameAdMakesTheEarlierAnswerCountForNothing) {
    InterstitialAd ad;
    ad.RequestAd(AdType::Display, "app", "first");
    ad.RequestAd(AdType::Video, "app", "second");
    // Both requests stay in the source under their own indexes. Index 0 belongs to the one that
    // was replaced, so its answer must not change the state.
    source->MakeReady(0);
    Pump();
    EXPECT_EQ(ad.State(), InterstitialAdState::NotReady);
    source->MakeReady(1);
    Pump();
    EXPECT_EQ(ad.State(), InterstitialAdState::Ready);
}

struct BannerCase {
    const char* adUnitId;
    const char* applicationId;
    bool sourceServes;
    bool showing;
};

// Takes the parameter through WithParamInterface because AdvertisingTest already derives from
// ::testing::Test; TestWithParam would bring in that base a second time.
class BannerAdTest : public AdvertisingTest, public ::testing::WithParamInterface<BannerCase> {};

TEST_P(BannerAdTest, ShowsABannerOnlyWithBothIdentifiersAndASourceThatServesOne) {
    source->ServeBanners(GetParam().sourceServes);
    BannerAd banner;
    banner.AdUnitId(GetParam().adUnitId);
    banner.ApplicationId(GetParam().applicationId);
    EXPECT_FALSE(banner.IsShowingAd());  // nothing before the element asks
    banner.Refresh();
    EXPECT_EQ(banner.IsShowingAd(), GetParam().showing);
}

// The first row meets every condition, and each of the others takes away exactly one.
INSTANTIATE_TEST_SUITE_P(Table, BannerAdTest,
                         ::testing::Values(BannerCase{"unit", "app", true, true}, BannerCase{"unit", "app", false, false},
                                           BannerCase{"", "app", true, false}, BannerCase{"unit", "", true, false}));

}  // namespace
