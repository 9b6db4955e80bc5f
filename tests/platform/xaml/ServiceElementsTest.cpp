/*
 * Runs the markup elements for pictures, banners, media and composition visuals against a service
 * double that answers HTTP requests in place of the real host. The base fixture registers the
 * elements with the markup reader, empties the shared picture cache and afterwards takes down the
 * window content and the ad source. Tests set a source on an element, pump the UI dispatcher until
 * the load ends, and then read the state, the size and the server's request log. Faults and delays
 * have to be set on the server before the source that triggers the request. The visual tests
 * replace the compositor's clock with a manual one, so that animation time moves only when the
 * test advances it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "platform/async/Dispatcher.h"
#include "platform/composition/AnimationKit.h"
#include "platform/composition/Compositor.h"
#include "platform/core/Exceptions.h"
#include "platform/imaging/PictureCache.h"
#include "platform/media/AdaptiveMediaSource.h"
#include "platform/media/MediaPlayer.h"
#include "platform/media/MediaSource.h"
#include "platform/net/NetworkSettings.h"
#include "platform/services/AdSource.h"
#include "platform/xaml/AdControl.h"
#include "platform/xaml/BitmapImage.h"
#include "platform/xaml/ElementCompositionPreview.h"
#include "platform/xaml/Image.h"
#include "platform/xaml/ImageBrush.h"
#include "platform/xaml/ImageEx.h"
#include "platform/xaml/MediaPlayerElement.h"
#include "platform/xaml/Panel.h"
#include "platform/xaml/ServiceElements.h"
#include "platform/xaml/Window.h"
#include "platform/xaml/XamlReader.h"
#include "platform/xaml/XamlTypeRegistry.h"
#include "servicedouble/RoomPage.h"
#include "servicedouble/Server.h"
#include "tests/support/DoubleTest.h"

namespace Tests {

using namespace Platform::Xaml;
using namespace std::chrono_literals;
using Platform::Advertising::WinRT::UI::AdControl;
using Platform::Advertising::WinRT::UI::AdSource;
using Platform::Advertising::WinRT::UI::TestAdSource;
using Platform::Imaging::PictureState;
using Platform::Toolkit::Uwp::UI::Controls::ImageEx;

namespace {

// Pictures decode without a display.
const bool offscreen = [] { return setenv("QT_QPA_PLATFORM", "offscreen", 1) == 0; }();

using TestSupport::Double;

// Addresses are built as this prefix plus a path, and the path alone is what SetFault and
// RequestsFor take.
const std::string Host = "http://" + std::string(ServiceDouble::HostName);

using TestSupport::PumpUntil;

}  // namespace

// Shared fixture for tests that touch process-wide state: the type registry, the picture cache,
// the current window and the current ad source. What a test puts in the window or the ad source is
// removed again in TearDown.
class ServiceElementsTest : public TestSupport::DoubleTest {
protected:
    void SetUp() override {
        // The variable is set during static initialisation, before any test runs. A fatal failure
        // here returns from SetUp, and GoogleTest then skips the test body.
        ASSERT_TRUE(offscreen);
        DoubleTest::SetUp();
        // XamlReader and ConvertForTarget look types up in the registry, so this has to come
        // before a test loads markup that uses these elements.
        Markup::RegisterServiceElements();
        // Every test fetches afresh: a kept picture would open without a request.
        Platform::Imaging::PictureCache::Shared().Clear();
    }
    void TearDown() override {
        // The order matters: the tree leaves the window first, then the dispatcher runs what that
        // queued while the ad source and the server still exist, and only then are those two taken
        // away.
        Window::Current().Content(nullptr);
        Platform::Async::Dispatcher::UI().RunUntilIdle();
        AdSource::Current(nullptr);
        DoubleTest::TearDown();
    }

    // Counts exact matches in the server's log, so a picture fetched twice gives 2 rather than
    // just "requested". A path that was never asked for gives 0.
    std::size_t RequestsFor(const std::string& path) const {
        std::size_t count = 0;
        for (const auto& request : server.Requests()) count += request.path == path ? 1 : 0;
        return count;
    }

    // The first showbiz room's picture addresses, as the catalogue gives them.
    static const ServiceDouble::Room& RoomWithCover() {
        // Takes the first room that has both optional addresses, because the callers dereference
        // cover_m and data5 without checking them.
        for (const auto& room : Double().Data().Rooms(ServiceDouble::Listing::Showbiz)) {
            if (room.cover_m && room.data5) return room;
        }
        // The exception fails the calling test with a clear reason if the catalogue data stops
        // containing such a room.
        throw std::runtime_error("no room with both pictures");
    }
};

// Loads one piece of markup that names pictures in three ways: an ImageBrush kept as a resource,
// an ImageEx and a plain Image. The addresses are spliced into the raw string from the catalogue,
// so the double can serve them.
TEST_F(ServiceElementsTest, MarkupMakesEachElementWithItsPropertiesAndLoadsThePicturesItNames) {
    const auto& room = RoomWithCover();
    const std::string xaml = R"(
<Grid xmlns="http://schemas.microsoft.com/winfx/2006/xaml/presentation"
      xmlns:x="http://schemas.microsoft.com/winfx/2006/xaml"
      xmlns:UI="using:Microsoft.Advertising.WinRT.UI"
      xmlns:controls="using:Microsoft.Toolkit.Uwp.UI.Controls">
  <Grid.Resources>
    <ImageBrush x:Key="Frame" ImageSource=")" +
                             *room.data5 + R"("/>
  </Grid.Resources>
  <MediaPlayerElement x:Name="Player"/>
  <UI:AdControl x:Name="Banner" AdUnitId="unit-1" ApplicationId="app-1"/>
  <controls:ImageEx x:Name="Cover" Source=")" +
                             *room.cover_m + R"("/>
  <Image x:Name="Plain" Source=")" +
                             *room.cover_l + R"("/>
</Grid>)";
    const auto root = Markup::XamlReader::Load(xaml).as<Controls::Grid>();
    ASSERT_NE(root, nullptr);

    // try_as gives null for a wrong type, so this checks both that the name was found and that the
    // registry made the right class.
    EXPECT_NE(root->FindName("Player").try_as<Controls::MediaPlayerElement>(), nullptr);

    const auto banner = root->FindName("Banner").try_as<AdControl>();
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->AdUnitId(), "unit-1");
    EXPECT_EQ(banner->ApplicationId(), "app-1");

    const auto cover = root->FindName("Cover").try_as<ImageEx>();
    ASSERT_NE(cover, nullptr);
    ASSERT_NE(cover->Picture(), nullptr);
    EXPECT_EQ(cover->Picture()->Address(), *room.cover_m);

    // The brush is a resource and not a child, so it is reached by its x:Key through the
    // dictionary instead of by FindName.
    const auto brush = root->Resources()->Lookup("Frame").try_as<Media::ImageBrush>();
    ASSERT_NE(brush, nullptr);
    const auto frame = std::dynamic_pointer_cast<Media::Imaging::BitmapImage>(brush->ImageSource());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->UriSource(), *room.data5);

    const auto plain =
        std::dynamic_pointer_cast<Media::Imaging::BitmapImage>(root->FindName("Plain").as<Controls::Image>()->Source());
    ASSERT_NE(plain, nullptr);

    // Loads end on the dispatcher, so the test has to pump it. Waiting for "not Loading" instead
    // of "Opened" lets a failed load reach the checks below, which then name the address.
    ASSERT_TRUE(PumpUntil([&] {
        return cover->Picture()->State() != PictureState::Loading && frame->Picture()->State() != PictureState::Loading &&
               plain->Picture()->State() != PictureState::Loading;
    }));
    // The pictures opened here are 64 by 36, a ratio that the size expectations of the ImageEx
    // table also rely on.
    for (const auto& picture : {cover->Picture(), frame->Picture(), plain->Picture()}) {
        EXPECT_EQ(picture->State(), PictureState::Opened) << picture->Address();
        EXPECT_EQ(picture->Image().width(), 64) << picture->Address();
        EXPECT_EQ(picture->Image().height(), 36) << picture->Address();
    }
}

// Covers the conversion used when a binding delivers text to a property of type ImageSource.
// Surrounding spaces are dropped before the address is stored, and text made of spaces alone
// converts to null instead of to a picture that fails.
TEST_F(ServiceElementsTest, AnAddressBoundToAnImageSourceBecomesAPictureAndAnEmptyOneNone) {
    const auto& room = RoomWithCover();
    const auto source =
        Markup::XamlTypeRegistry::ConvertForTarget(box_value(" " + *room.data5 + " "), typeid(Media::ImageSource));
    const auto bitmap = source.try_as<Media::Imaging::BitmapImage>();
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->UriSource(), *room.data5);
    // The conversion alone gives the bitmap a picture that loads; no element has to show it first.
    ASSERT_TRUE(PumpUntil([&] { return bitmap->Picture()->State() != PictureState::Loading; }));
    EXPECT_EQ(bitmap->Picture()->State(), PictureState::Opened);

    EXPECT_TRUE(Markup::XamlTypeRegistry::ConvertForTarget(box_value(std::string(" ")), typeid(Media::ImageSource)).IsNull());
}

// One row of the ImageEx table: what is assigned to Source, what the server should see and how the
// picture should end.
struct PictureCase {
    std::string name;
    std::function<IInspectable()> source;  // made inside the test: a picture source must be made on the UI thread
    std::optional<std::string> path;       // requested from the double; none: nothing is fetched
    // Status the server answers with for the path. It has an effect only in rows that also have a
    // path.
    std::optional<int> faultStatus;
    std::optional<PictureState> expected;  // none: the element has no picture
    friend void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.name; }
};

// Combines the service fixture with the table, so that every row starts with an empty cache and
// its own SetUp and TearDown.
class ImageExSourceTest : public ServiceElementsTest, public ::testing::WithParamInterface<PictureCase> {};

// Follows one source value from assignment to layout. It checks the final state, the number of
// change notifications, the number of requests and the desired size after the load.
TEST_P(ImageExSourceTest, LoadsWhatItsSourceNamesAndTakesThePictureSizeOnlyWhenOpened) {
    const auto& c = GetParam();
    // This has to precede the assignment of Source, which starts the request.
    if (c.path && c.faultStatus) server.SetFault(*c.path, {.status = c.faultStatus});
    auto image = std::make_shared<ImageEx>();
    int changes = 0;
    // The handler is attached before Source is set, so the arrival of the new picture is counted
    // as well as the end of its load.
    image->PictureChanged([&](ImageEx&) { ++changes; });
    image->Source(c.source());
    // A picture that needs no fetch ends at once, before the element listens.
    const bool pending = image->Picture() && image->Picture()->State() == PictureState::Loading;
    image->Measure({200, 200});  // measured while loading: the opened picture must ask for another pass

    if (!c.expected) {
        EXPECT_EQ(image->Picture(), nullptr);
    } else {
        ASSERT_NE(image->Picture(), nullptr);
        ASSERT_TRUE(PumpUntil([&] { return image->Picture()->State() != PictureState::Loading; }));
        EXPECT_EQ(image->Picture()->State(), *c.expected);
        // A fetched row such as "Text" is still loading after the assignment and notifies twice. A
        // row whose picture has already ended by then, as "NotAnAddress" is meant to, notifies
        // once.
        EXPECT_EQ(changes, pending ? 2 : 1) << "once for the new picture, once more when a pending load ended";
    }
    // Lets queued work finish first, so that a surplus request or notification has had its chance
    // to run before the log is read.
    Platform::Async::Dispatcher::UI().RunUntilIdle();
    // Rows without a path look up the empty path and expect 0. Rows with one expect exactly 1, so
    // a second fetch of the same picture fails the test.
    EXPECT_EQ(RequestsFor(c.path.value_or("")), c.path ? 1u : 0u);

    image->Measure({200, 200});
    // The picture is scaled to the available width with its ratio kept: 200 * 36 / 64 = 112.5. An
    // empty optional never equals Opened, so rows without a picture expect a zero size just as
    // failed ones do.
    const Size expected = c.expected == PictureState::Opened ? Size{200, 112.5} : Size{0, 0};
    EXPECT_EQ(image->DesiredSize(), expected);
}

// The rows separate two outcomes that are easily confused. Text that is not an absolute address
// still makes a picture, which fails without a request, while blank text, a null value or a boxed
// number makes no picture at all. "NoSuchPicture" sets no fault and fails on the server's own
// answer. Row names become test names, so they have to be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, ImageExSourceTest,
    ::testing::Values(
        PictureCase{"Text", [] { return box_value(Host + "/cover/11.jpg"); }, "/cover/11.jpg", std::nullopt,
                    PictureState::Opened},
        PictureCase{"PaddedText", [] { return box_value("  " + Host + "/cover/12_frame.png\n"); }, "/cover/12_frame.png",
                    std::nullopt, PictureState::Opened},
        PictureCase{"ImageSource", [] { return IInspectable(std::make_shared<Media::ImageSource>(Host + "/cover/13.jpg")); },
                    "/cover/13.jpg", std::nullopt, PictureState::Opened},
        PictureCase{"NoSuchPicture", [] { return box_value(Host + "/cover/14.gif"); }, "/cover/14.gif", std::nullopt,
                    PictureState::Failed},
        PictureCase{"ServerError", [] { return box_value(Host + "/cover/15.jpg"); }, "/cover/15.jpg", 500, PictureState::Failed},
        PictureCase{"NotAnAddress", [] { return box_value(std::string("cover/16.jpg")); }, std::nullopt, std::nullopt,
                    PictureState::Failed},
        PictureCase{"EmptyText", [] { return box_value(std::string("  ")); }, std::nullopt, std::nullopt, std::nullopt},
        PictureCase{"Absent", [] { return IInspectable(); }, std::nullopt, std::nullopt, std::nullopt},
        PictureCase{"NotAPicture", [] { return box_value(42); }, std::nullopt, std::nullopt, std::nullopt}),
    [](const ::testing::TestParamInfo<PictureCase>& row) { return row.param.name; });

// Assigns a second source while the first is still loading, as happens when a list reuses an
// element. The end of the older load must neither replace the picture nor notify.
TEST_F(ServiceElementsTest, ARecycledImageShowsOnlyItsNewestPictureWhateverOrderTheLoadsEndIn) {
    // The delay makes the first picture end after the second, which is the order that could
    // overwrite the newer one.
    server.SetFault("/cover/21.jpg", {.delay = 300ms});
    auto image = std::make_shared<ImageEx>();
    image->Source(box_value(Host + "/cover/21.jpg"));
    // The element moves on to another picture, so the test keeps its own reference to watch the
    // first load end.
    const auto old = image->Picture();
    image->Source(box_value(Host + "/cover/22_frame.png"));
    int changes = 0;
    // Attached after both assignments, so neither of them is counted. The single expected change
    // is the end of the second picture's load.
    image->PictureChanged([&](ImageEx&) { ++changes; });

    ASSERT_TRUE(
        PumpUntil([&] { return old->State() != PictureState::Loading && image->Picture()->State() != PictureState::Loading; }));
    // Both states are final by now, but a notification may still be queued. Draining the
    // dispatcher makes a wrong extra one show up in the count.
    Platform::Async::Dispatcher::UI().RunUntilIdle();
    EXPECT_EQ(image->Picture()->Address(), Host + "/cover/22_frame.png");
    EXPECT_EQ(changes, 1) << "the old picture's late load is no change of this element";

    // A load that ends after its element has gone reaches nobody.
    server.SetFault("/cover/23.jpg", {.delay = 200ms});
    image->Source(box_value(Host + "/cover/23.jpg"));
    // This reference keeps the picture alive past the element, so its load can be seen to end with
    // no element left to tell.
    const auto orphan = image->Picture();
    image.reset();
    ASSERT_TRUE(PumpUntil([&] { return orphan->State() != PictureState::Loading; }));
}

// One row of the banner table: the two identifiers, whether the source has a banner to give, and
// the result.
struct BannerCase {
    std::string name;
    std::string adUnitId;
    std::string applicationId;
    bool sourceServes;
    // True only where both identifiers are filled in and the source serves.
    bool expectShowing;
    friend void PrintTo(const BannerCase& c, std::ostream* os) { *os << c.name; }
};

// Runs the banner rows on the service fixture, whose TearDown removes the ad source that a row
// installs.
class AdControlTest : public ServiceElementsTest, public ::testing::WithParamInterface<BannerCase> {};

// Setting the identifiers alone asks for nothing. The request belongs to loading, which takes
// place once the banner is in the window's tree and the dispatcher has run.
TEST_P(AdControlTest, AsksTheAdSourceWhenLoaded) {
    const auto& c = GetParam();
    auto source = std::make_shared<TestAdSource>();
    source->ServeBanners(c.sourceServes);
    // Installed before the banner is loaded, because the banner turns to the current source at
    // that moment.
    AdSource::Current(source);
    auto banner = std::make_shared<AdControl>();
    banner->AdUnitId(c.adUnitId);
    banner->ApplicationId(c.applicationId);
    EXPECT_FALSE(banner->Banner().IsShowingAd()) << "nothing is asked before the banner is loaded";

    auto root = std::make_shared<Controls::Grid>();
    root->Children().Append(banner);
    Window::Current().Content(root);
    // The loaded state is reached through the dispatcher, so without this run the checks below
    // would come too early.
    Platform::Async::Dispatcher::UI().RunUntilIdle();
    ASSERT_TRUE(banner->IsLoaded());
    // The identifiers are handed on unchanged even when one is empty; such a row differs only in
    // that no ad is showing.
    EXPECT_EQ(banner->Banner().AdUnitId(), c.adUnitId);
    EXPECT_EQ(banner->Banner().ApplicationId(), c.applicationId);
    EXPECT_EQ(banner->Banner().IsShowingAd(), c.expectShowing);
}

// The first row meets all three conditions, and the others take away one each, so a failing row
// points to the condition that is no longer checked.
INSTANTIATE_TEST_SUITE_P(Table, AdControlTest,
                         ::testing::Values(BannerCase{"BothIdentifiers", "unit-1", "app-1", true, true},
                                           BannerCase{"NoUnit", "", "app-1", true, false},
                                           BannerCase{"NoApplication", "unit-1", "", true, false},
                                           BannerCase{"SourceServesNothing", "unit-1", "app-1", false, false}),
                         [](const ::testing::TestParamInfo<BannerCase>& row) { return row.param.name; });

// Covers two ways of removing a value, clearing the property and setting it to null. Both have to
// read back as empty text, since the getter returns text and has no null to give.
TEST_F(ServiceElementsTest, AClearedAdIdentifierIsTheEmptyText) {
    AdControl banner;
    banner.AdUnitId("unit-1");
    banner.ClearValue(AdControl::AdUnitIdProperty());
    EXPECT_EQ(banner.AdUnitId(), "");
    banner.SetValue(AdControl::ApplicationIdProperty(), nullptr);
    EXPECT_EQ(banner.ApplicationId(), "");
}

// The element keeps no separate source from its player: assigning or clearing it on the element
// has to show on the player too.
TEST_F(ServiceElementsTest, TheMediaElementGivesItsSourceToThePlayerItShows) {
    namespace Playback = Platform::Media::Playback;
    const auto& room = Double().Data().Rooms(ServiceDouble::Listing::Showbiz).front();
    auto stream = std::make_shared<Platform::Media::Streaming::Adaptive::AdaptiveMediaSource>(
        Platform::Net::Uri(ServiceDouble::StreamAddress(room)), std::vector<std::uint32_t>{}, true);
    const auto source = Platform::Media::Core::MediaSource::CreateFromAdaptiveMediaSource(stream);

    Controls::MediaPlayerElement element;
    const auto player = std::make_shared<Playback::MediaPlayer>();
    // The player is attached first, so the later assignment of Source has a player to pass the
    // value on to.
    element.SetMediaPlayer(player);
    EXPECT_EQ(element.MediaPlayer(), player);
    element.Source(source);
    EXPECT_EQ(element.Source(), source);
    EXPECT_EQ(player->Source(), source);
    // Null has to reach the player as well, or it would hold on to the old stream after the
    // element had let go of it.
    element.Source(nullptr);
    EXPECT_EQ(element.Source(), nullptr);
    EXPECT_EQ(player->Source(), nullptr);
}

// Adds a hand-driven clock to the service fixture, so that animation tests need no real waiting
// and can stop at an exact moment.
class ElementVisualTest : public ServiceElementsTest {
protected:
    void SetUp() override {
        ServiceElementsTest::SetUp();
        // The default compositor is shared by the whole process, so this change outlasts the test
        // unless TearDown undoes it.
        Platform::Composition::Compositor::Default().Clock(clock);
    }
    void TearDown() override {
        // A fresh system clock goes in before the base TearDown, so later tests do not inherit a
        // clock that nobody advances.
        Platform::Composition::Compositor::Default().Clock(std::make_shared<Platform::Composition::SystemCompositionClock>());
        ServiceElementsTest::TearDown();
    }

    // GoogleTest builds a new fixture object for every test, so each one gets its own clock.
    std::shared_ptr<Platform::Composition::ManualCompositionClock> clock =
        std::make_shared<Platform::Composition::ManualCompositionClock>();
};

// Checks identity, opacity and lifetime of the visual behind an element. Repeated lookups give the
// same object, whether by pointer or by reference, and different elements have different visuals.
TEST_F(ElementVisualTest, EachElementHasOneVisualThatStartsAtItsOpacityFollowsItAndGoesWithIt) {
    auto overlay = std::make_shared<Controls::Grid>();
    overlay->Opacity(0);
    auto other = std::make_shared<Controls::Grid>();
    const auto visual = Hosting::ElementCompositionPreview::GetElementVisual(overlay);
    EXPECT_EQ(Hosting::ElementCompositionPreview::GetElementVisual(*overlay), visual);
    EXPECT_NE(Hosting::ElementCompositionPreview::GetElementVisual(other), visual);
    // The overlay was set to 0 before its visual was first asked for, so the visual has to pick up
    // the current opacity instead of starting at the default of 1, which the other element shows.
    EXPECT_FLOAT_EQ(visual->Opacity(), 0);
    EXPECT_FLOAT_EQ(Hosting::ElementCompositionPreview::GetElementVisual(other)->Opacity(), 1);

    overlay->Opacity(0.5);
    EXPECT_FLOAT_EQ(visual->Opacity(), 0.5);

    auto gone = std::make_shared<Controls::Grid>();
    // The weak pointer does not keep the visual alive. It stays valid while the element lives and
    // expires with it, which shows that nothing else holds on to the visual.
    std::weak_ptr<Platform::Composition::Visual> weak = Hosting::ElementCompositionPreview::GetElementVisual(gone);
    EXPECT_FALSE(weak.expired());
    gone.reset();
    EXPECT_TRUE(weak.expired());
    EXPECT_THROW(Hosting::ElementCompositionPreview::GetElementVisual(std::shared_ptr<UIElement>()),
                 Platform::ArgumentNullException);
}

// Plays a hover and its reversal on a faded overlay and a lifted panel. The two animations have
// different lengths, so one ends while the other is still on its way.
TEST_F(ElementVisualTest, TheHoverAnimationsRunOnTheElementsVisualsAndEndOnTime) {
    const auto root = Markup::XamlReader::Load(R"(
<Grid xmlns="http://schemas.microsoft.com/winfx/2006/xaml/presentation"
      xmlns:x="http://schemas.microsoft.com/winfx/2006/xaml">
  <StackPanel/>
  <Grid x:Name="HoverArea" Opacity="0"/>
</Grid>)")
                          .as<Controls::Grid>();
    // The StackPanel has no name in the markup, so it is reached as the first child.
    const auto lifted = Hosting::ElementCompositionPreview::GetElementVisual(root->Children().GetAt(0));
    const auto overlay = Hosting::ElementCompositionPreview::GetElementVisual(root->FindName("HoverArea").as<UIElement>());
    EXPECT_FLOAT_EQ(overlay->Opacity(), 0);

    auto fade = Platform::Composition::FadeAsync(overlay, 1, 250ms);
    auto lift = Platform::Composition::OffsetAsync(lifted, 0, -3, 350ms);
    // At 250 ms the fade is complete, but the lift is only 250/350 of the way through its time.
    // Its offset is therefore checked only to lie strictly between 0 and -3, which leaves the
    // easing curve open.
    clock->Advance(250ms);
    EXPECT_TRUE(fade.IsCompleted());
    EXPECT_FLOAT_EQ(overlay->Opacity(), 1);
    EXPECT_FALSE(lift.IsCompleted());
    EXPECT_GT(lifted->Offset().Y, -3);
    EXPECT_LT(lifted->Offset().Y, 0);
    // 250 + 100 = 350 ms, exactly the length of the lift, so the end value has to be reached on
    // the boundary itself and not one step later.
    clock->Advance(100ms);
    EXPECT_TRUE(lift.IsCompleted());
    EXPECT_EQ(lifted->Offset(), (Platform::Composition::Vector3{0, -3, 0}));

    // Leaving puts both back; the same visuals serve the next hover.
    EXPECT_EQ(Hosting::ElementCompositionPreview::GetElementVisual(root->FindName("HoverArea").as<UIElement>()), overlay);
    auto fadeOut = Platform::Composition::FadeAsync(overlay, 0, 250ms);
    auto drop = Platform::Composition::OffsetAsync(lifted, 0, 0, 350ms);
    // One step covers both animations, although the fade has already ended 100 ms before the new
    // time.
    clock->Advance(350ms);
    EXPECT_TRUE(fadeOut.IsCompleted() && drop.IsCompleted());
    EXPECT_FLOAT_EQ(overlay->Opacity(), 0);
    EXPECT_EQ(lifted->Offset(), (Platform::Composition::Vector3{}));
}

}  // namespace Tests
