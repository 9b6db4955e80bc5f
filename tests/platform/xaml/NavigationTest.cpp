/*
 * Drives a Frame through forward, backward and failed navigations, and an Application through
 * start and suspension, checking the pages, events and exceptions that come out. The logging pages
 * append to one process-wide list as they are entered and left, so a test can compare a whole
 * visit history at once. Page types are registered in a static initialiser inside SetUp, while the
 * frame is new for each test. For the cache tests the page factories take the cache mode from a
 * shared static, which has to be set before the navigation that creates the page.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/xaml/Application.h"
#include "platform/xaml/Page.h"

namespace {

using namespace Platform::Xaml;
using namespace Platform::Xaml::Controls;

// The list lives as long as the process, so entries of one test would show up in the next if SetUp
// did not clear it.
std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

template <char Id>
class LoggingPage : public Page {
protected:
    void OnNavigatedTo(NavigationEventArgs& e) override {
        // A first visit with the parameter "one" gives "to A one framed", and a return gives "to A
        // one back framed"; a missing parameter, or one that is not a string, shows as "-". The
        // last part records that the page already has its frame when this runs.
        Log().push_back(std::string("to ") + Id + " " + unbox_value_or<std::string>(e.Parameter(), "-") +
                        (e.NavigationMode() == NavigationMode::Back ? " back" : "") + (Frame() ? " framed" : ""));
    }
    void OnNavigatedFrom(NavigationEventArgs&) override { Log().push_back(std::string("from ") + Id); }
};
using PageA = LoggingPage<'A'>;
using PageB = LoggingPage<'B'>;
// Left unregistered on purpose: navigating to it is how the failure test makes a navigation fail.
class UnknownPage : public Page {};

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The lambda runs once however many tests use the fixture, so each page type is registered
        // a single time per process.
        static const bool registered = [] {
            Frame::RegisterPageType<PageA>();
            Frame::RegisterPageType<PageB>();
            return true;
        }();
        (void)registered;
        Log().clear();
    }
    std::shared_ptr<Frame> frame = std::make_shared<Frame>();
};

TEST_F(FrameTest, NavigatesWithParametersAndGoesBackToAFreshPage) {
    EXPECT_TRUE(frame->Navigate<PageA>(box_value("one")));
    const auto first = frame->Content().try_as<PageA>();
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(frame->CanGoBack());
    EXPECT_TRUE(frame->Navigate<PageB>());
    EXPECT_TRUE(frame->CanGoBack());
    EXPECT_EQ(first->Frame(), nullptr);
    frame->GoBack();
    const auto again = frame->Content().try_as<PageA>();
    ASSERT_NE(again, nullptr);
    // The test still holds the first page, so its address cannot have been reused and unequal
    // pointers really mean a new object.
    EXPECT_NE(again, first);
    EXPECT_FALSE(frame->CanGoBack());
    // The page being left is told before the page being entered. The return to A brings back the
    // parameter "one" of the first visit without its being passed again.
    EXPECT_EQ(Log(), (std::vector<std::string>{"to A one framed", "from A", "to B - framed", "from B", "to A one back framed"}));
    EXPECT_THROW(frame->GoBack(), Platform::InvalidOperationException);
}

// A page whose cache mode is set before it is first left, the way a page's constructor sets it.
template <char Id>
class ModePage : public Page {};
using ModePageA = ModePage<'a'>;
using ModePageB = ModePage<'b'>;
using ModePageC = ModePage<'c'>;

struct CacheCase {
    std::string name;
    NavigationCacheMode mode;
    std::int32_t cacheSize;
    bool kept;  // the page left for another is the one a return shows
};

class FrameCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        static const bool registered = [] {
            // The factory calls Make each time a page has to be created, so the mode is read at
            // that moment and not at registration. It uses static members alone, because it
            // outlives the fixture object that registered it. The cast gives the lambda the base
            // pointer type as its result.
            Frame::RegisterPageType(typeid(ModePageA), [] { return std::static_pointer_cast<Page>(Make<ModePageA>()); });
            Frame::RegisterPageType(typeid(ModePageB), [] { return std::static_pointer_cast<Page>(Make<ModePageB>()); });
            Frame::RegisterPageType(typeid(ModePageC), [] { return std::static_pointer_cast<Page>(Make<ModePageC>()); });
            return true;
        }();
        (void)registered;
    }
    template <class TPage>
    static std::shared_ptr<TPage> Make() {
        auto page = std::make_shared<TPage>();
        page->NavigationCacheMode(Mode());
        return page;
    }
    // The value survives from one test to the next, so a test must set it before its first
    // navigation.
    static NavigationCacheMode& Mode() {
        static NavigationCacheMode mode = NavigationCacheMode::Disabled;
        return mode;
    }
    std::shared_ptr<Frame> frame = std::make_shared<Frame>();
};

class FrameCacheModeTest : public FrameCacheTest, public ::testing::WithParamInterface<CacheCase> {};

TEST_P(FrameCacheModeTest, AReturnShowsTheKeptPageOrAFreshOne) {
    Mode() = GetParam().mode;
    frame->CacheSize(GetParam().cacheSize);
    ASSERT_TRUE(frame->Navigate<ModePageA>());
    const auto first = frame->Content().try_as<ModePageA>();
    Mode() = NavigationCacheMode::Disabled;  // the page shown in between is never kept
    ASSERT_TRUE(frame->Navigate<ModePageB>());
    frame->GoBack();
    EXPECT_EQ(frame->Content().try_as<ModePageA>() == first, GetParam().kept);
    // A kept page stays attached to its frame, while a page that was dropped has none, even though
    // the test keeps it alive.
    EXPECT_EQ(first->Frame(), GetParam().kept ? frame.get() : nullptr);
    // A new navigation to the type is a visit too.
    ASSERT_TRUE(frame->Navigate<ModePageB>());
    ASSERT_TRUE(frame->Navigate<ModePageA>());
    EXPECT_EQ(frame->Content().try_as<ModePageA>() == first, GetParam().kept);
}

// The size limits Enabled pages alone: with room for 0 pages an Enabled page is dropped and a
// Required one is still kept.
INSTANTIATE_TEST_SUITE_P(Modes, FrameCacheModeTest,
                         ::testing::Values(CacheCase{"Disabled", NavigationCacheMode::Disabled, 10, false},
                                           CacheCase{"Enabled", NavigationCacheMode::Enabled, 10, true},
                                           CacheCase{"EnabledWithoutRoom", NavigationCacheMode::Enabled, 0, false},
                                           CacheCase{"Required", NavigationCacheMode::Required, 10, true},
                                           CacheCase{"RequiredWithoutRoom", NavigationCacheMode::Required, 0, true}),
                         [](const auto& p) { return p.param.name; });

TEST_F(FrameCacheTest, EnabledPagesBeyondTheCacheSizeGoLeastRecentlyShownFirstAndRequiredOnesStay) {
    frame->CacheSize(1);
    Mode() = NavigationCacheMode::Enabled;
    frame->Navigate<ModePageA>();
    const auto a = frame->Content().try_as<Page>();
    frame->Navigate<ModePageB>();
    const auto b = frame->Content().try_as<Page>();
    Mode() = NavigationCacheMode::Required;
    frame->Navigate<ModePageC>();  // B is kept now, in place of A
    const auto c = frame->Content().try_as<Page>();
    frame->Navigate<ModePageA>();  // C is kept beside B: it does not count
    EXPECT_NE(frame->Content().try_as<Page>(), a);
    // The second A was made while the mode was Required, so leaving it takes no place in the cache
    // of one and B is still there.
    frame->Navigate<ModePageB>();
    EXPECT_EQ(frame->Content().try_as<Page>(), b);
    frame->Navigate<ModePageC>();
    EXPECT_EQ(frame->Content().try_as<Page>(), c);

    // A page that turns its caching off before it is left is not kept.
    c->NavigationCacheMode(NavigationCacheMode::Disabled);
    frame->Navigate<ModePageA>();
    frame->Navigate<ModePageC>();
    EXPECT_NE(frame->Content().try_as<Page>(), c);
    EXPECT_THROW(frame->CacheSize(-1), Platform::ArgumentOutOfRangeException);
}

TEST_F(FrameTest, FailedNavigationReportsThePageTypeAndKeepsTheCurrentPage) {
    frame->Navigate<PageA>();
    std::vector<std::type_index> failed;
    auto token = frame->NavigationFailed([&](const IInspectable&, NavigationFailedEventArgs& e) {
        failed.push_back(e.SourcePageType());
        // Marking the failure as handled turns it into a false result from Navigate; once the
        // handler is removed below, the same navigation throws.
        e.Handled(true);
    });
    EXPECT_FALSE(frame->Navigate<UnknownPage>());
    EXPECT_EQ(failed, (std::vector<std::type_index>{typeid(UnknownPage)}));
    EXPECT_NE(frame->Content().try_as<PageA>(), nullptr);
    frame->NavigationFailed(token);
    EXPECT_THROW(frame->Navigate<UnknownPage>(), Platform::ArgumentException);  // unhandled: thrown again
}

class TestApp : public Application {
public:
    std::vector<std::string> launches;

protected:
    void OnLaunched(const LaunchActivatedEventArgs& e) override {
        launches.push_back(e.Arguments() + (e.PrelaunchActivated() ? " prelaunch" : ""));
    }
};

TEST(ApplicationTest, StartCreatesTheAppAndLaunchesIt) {
    std::unique_ptr<TestApp> app;
    // The callback has to construct the app, and the test owns it. By the time Start returns, the
    // app is current and OnLaunched has run with the arguments passed here.
    Application::Start([&](const ApplicationInitializationCallbackParams&) { app = std::make_unique<TestApp>(); },
                       LaunchActivatedEventArgs("tile", true));
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(Application::Current(), app.get());
    EXPECT_EQ(app->launches, (std::vector<std::string>{"tile prelaunch"}));
    app.reset();
    // Destroying the app clears the current one, so the next Start begins without any; its
    // callback creates none, which is refused.
    EXPECT_EQ(Application::Current(), nullptr);
    EXPECT_THROW(Application::Start([](const ApplicationInitializationCallbackParams&) {}), Platform::InvalidOperationException);
}

TEST(ApplicationTest, SuspendingEndsWhenEveryDeferralCompleted) {
    TestApp app;
    std::shared_ptr<SuspendingDeferral> first, second;
    app.Suspending([&](const IInspectable&, const SuspendingEventArgs& e) { first = e.SuspendingOperation().GetDeferral(); });
    app.Suspending([&](const IInspectable&, const SuspendingEventArgs& e) { second = e.SuspendingOperation().GetDeferral(); });
    // The handlers run inside this call, so both deferrals are set before they are used below.
    auto task = app.Suspend();
    EXPECT_FALSE(task.IsCompleted());
    // Two deferrals are open. If calls were merely counted, completing this one twice would end
    // the task with the second still held.
    first->Complete();
    first->Complete();  // a second call counts for nothing
    EXPECT_FALSE(task.IsCompleted());
    second->Complete();
    EXPECT_TRUE(task.IsCompleted());
    TestApp quiet;
    EXPECT_TRUE(quiet.Suspend().IsCompleted());  // no deferral taken
}

}  // namespace
