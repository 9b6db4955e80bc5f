/*
 * Exercises the catalogue side of the main view model against the double: the first batch,
 * load-more with its list of owners to exclude, tab changes, picks from the side pane, the region
 * and category lists, and failed or overlapping loads. Tests script replies, faults or delays,
 * call the view model, let it settle, and compare its lists with the request log. Controls meant
 * for the start-up loads have to be set before Create, those for later loads after the first
 * Settle. The helpers build replies and expected bodies from the same owner numbers, so a room can
 * be followed from a reply into the list and on into the next request.
 */
#include <algorithm>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/net/NetworkSettings.h"
#include "tests/app/viewmodels/ServiceFixture.h"
#include "tests/support/RefusedPort.h"

namespace ViewModelTests {
namespace {

using Quillora::ViewModels::MainViewModel;
using Quillora::ViewModels::VeylItem;
using ServiceDouble::Listing;
using namespace std::chrono_literals;

// A room of a scripted catalogue reply. Owners double as the room's number.
struct RoomSpec {
    // Also the source of the other texts: owner 7 gives "v7", "m7.jpg" and "big7.jpg".
    std::int32_t owner;
    bool cover = true;                          // cover_m present
    bool data2 = true;                          // data2 with bigUrl present
    bool isAds = false;                         // is_ads as the reply has it
    std::optional<std::string> coverText = {};  // used when cover is true; absent means "m<owner>.jpg"
};

// Switched-off members are left out entirely, not sent as null. {2, false, true} gives
// {"owner":2,"veyl_id":"v2","is_ads":false,"data2":{"bigUrl":"big2.jpg"}}. Texts are inserted
// unescaped, so a coverText must not contain quotes or backslashes.
std::string RoomJson(const RoomSpec& r) {
    const auto n = std::to_string(r.owner);
    std::string json = "{\"owner\":" + n + ",\"veyl_id\":\"v" + n + "\",\"is_ads\":" + (r.isAds ? "true" : "false");
    if (r.cover) json += ",\"cover_m\":\"" + r.coverText.value_or("m" + n + ".jpg") + "\"";
    if (r.data2) json += ",\"data2\":{\"bigUrl\":\"big" + n + ".jpg\"}";
    return json + "}";
}

// Rooms keep their order, on which the tests of advertisement slots depend. An empty vector gives
// "[]".
ServiceDouble::ScriptedReply Batch(const std::vector<RoomSpec>& rooms) {
    std::string body = "[";
    for (std::size_t i = 0; i < rooms.size(); ++i) body += (i ? "," : "") + RoomJson(rooms[i]);
    return {.body = body + "]"};
}

// Consecutive owners with default members: Batch(101, 10) lists 101 to 110.
ServiceDouble::ScriptedReply Batch(std::int32_t firstOwner, int count) {
    std::vector<RoomSpec> rooms;
    for (int i = 0; i < count; ++i) rooms.push_back({firstOwner + i});
    return Batch(rooms);
}

// Keeps the order of the list, since Body joins the owners in that order and the request is
// compared as text.
std::vector<std::int32_t> Owners(MainViewModel& vm) {
    std::vector<std::int32_t> owners;
    for (const auto& room : *vm.VeylItemList()) owners.push_back(room->owner);
    return owners;
}

// The request body expected for a load: owners 1, 2 and 3 under "ALL" give
// "ignoreUids=1.2.3&tabType=ALL", and no owners leave the value empty but keep its name,
// "ignoreUids=&tabType=ALL".
std::string Body(const std::vector<std::int32_t>& owners, const std::string& tabType) {
    std::string ids;
    for (std::size_t i = 0; i < owners.size(); ++i) ids += (i ? "." : "") + std::to_string(owners[i]);
    return "ignoreUids=" + ids + "&tabType=" + tabType;
}

// Owners of the double's listing under a tab type.
std::set<std::int32_t> ListingOwners(Listing listing, const std::string& tabType) {
    std::set<std::int32_t> owners;
    for (const auto& room : Double().Data().Rooms(listing)) {
        // The double's own rule decides which rooms belong to a tab type, so the expectation
        // cannot drift from what the double serves.
        if (ServiceDouble::Catalogue::IsListedUnder(room, listing, tabType)) owners.insert(room.owner);
    }
    return owners;
}

// Rooms of this listing only, each once.
void ExpectOnlyListing(MainViewModel& vm, Listing listing, const std::string& tabType) {
    const auto owners = Owners(vm);
    // An empty list would pass the loop below without checking anything. As in any helper
    // function, a failed ASSERT leaves this function but not the calling test.
    ASSERT_FALSE(owners.empty());
    const std::set<std::int32_t> unique(owners.begin(), owners.end());
    EXPECT_EQ(unique.size(), owners.size()) << "a room is listed twice";
    const auto allowed = ListingOwners(listing, tabType);
    for (const auto owner : owners) EXPECT_TRUE(allowed.count(owner)) << "owner " << owner << " is not of " << tabType;
}

std::string ShowbizPath() { return std::string(ServiceDouble::ShowbizPath); }
std::string GamingPath() { return std::string(ServiceDouble::GamingPath); }

class MainViewModelTest : public ServiceFixture {
protected:
    // Goes through the command, as a button would. It returns before the reply is in, so a test
    // needs Settle before it looks at the list.
    void LoadMore() { vm->LoadMoreRelayCommand()->Execute({}); }
    // The next load-more sends the exclusion list; the double's log shows it.
    std::string NextLoadMoreBody(const std::string& path) {
        Double().ClearRequests();
        LoadMore();
        Settle();
        const auto sent = RequestsTo(path);
        return sent.empty() ? std::string("<none>") : sent.back().body;
    }
};

// There is no Settle here: the loads have started but no reply has been handled, so the list is
// still empty while IsLoading is already true.
TEST_F(MainViewModelTest, RightAfterConstructionTheShowbizTabIsSelectedAndLoading) {
    auto& m = Create();
    EXPECT_EQ(m.MenuTabs()->Items(), (std::vector<std::string>{"GAMING", "SHOWBIZ"}));
    EXPECT_EQ(m.SelectedIndex(), 1);
    EXPECT_TRUE(m.IsShowbiz());
    EXPECT_FALSE(m.IsGaming());
    EXPECT_EQ(m.tabType, "ALL");
    EXPECT_EQ(m.list_type, "");
    EXPECT_TRUE(m.VeylItemList()->Empty());
    EXPECT_TRUE(m.IsLoading());
    auto first = m.CurrentVeylItem();
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->videoSrc);
    EXPECT_EQ(m.CurrentVeylItem(), first);  // created once
}

TEST_F(MainViewModelTest, OnceIdleTheFirstBatchRegionsAndCategoriesAreListed) {
    auto& m = Create();
    Settle();
    EXPECT_FALSE(m.IsLoading());
    ExpectOnlyListing(m, Listing::Showbiz, "ALL");
    EXPECT_GE(m.VeylItemList()->Count(), 20u);
    EXPECT_LE(m.VeylItemList()->Count(), 30u);

    std::vector<std::string> expectedRegions;
    for (const auto& group : Double().Data().RegionGroups()) {
        for (const auto& region : group.subTabs) expectedRegions.push_back(region.id);
    }
    std::vector<std::string> regions;
    // An absent id becomes a visible marker, so it shows up as a mismatch at its position.
    for (const auto& region : *m.CountryItemList()) regions.push_back(region->id.value_or("<absent>"));
    EXPECT_EQ(regions, expectedRegions);  // group by group, in reply order

    std::vector<std::string> expectedCategories, categories;
    for (const auto& category : Double().Data().Categories()) expectedCategories.push_back(category.tabId);
    for (const auto& category : *m.GameCategoryItemList()) categories.push_back(category->tabId.value_or("<absent>"));
    EXPECT_EQ(categories, expectedCategories);
}

TEST_F(MainViewModelTest, BodiesStartEmptyThenNameTheListedOwnersUntilANewSelection) {
    auto& m = Create();
    Settle();
    const auto first = RequestsTo(ShowbizPath());
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].method, "POST");
    EXPECT_EQ(first[0].body, "ignoreUids=&tabType=ALL");

    // Read before the load-more, because the body names the rooms listed when the request is made,
    // not those it brings.
    auto listed = Owners(m);
    EXPECT_EQ(NextLoadMoreBody(ShowbizPath()), Body(listed, "ALL"));
    listed = Owners(m);
    EXPECT_GT(listed.size(), first.size());
    EXPECT_EQ(NextLoadMoreBody(ShowbizPath()), Body(listed, "ALL"));
    ExpectOnlyListing(m, Listing::Showbiz, "ALL");

    Double().ClearRequests();
    // The new selection starts its exclusion list afresh: none of the showbiz owners sent a moment
    // ago may appear in the gaming body.
    m.SelectedIndex(0);
    Settle();
    const auto gaming = RequestsTo(GamingPath());
    ASSERT_EQ(gaming.size(), 1u);
    EXPECT_EQ(gaming[0].body, "ignoreUids=&tabType=00");
    ExpectOnlyListing(m, Listing::Gaming, "00");
    const auto expected = Body(Owners(m), "00");  // the owners listed before the load-more
    EXPECT_EQ(NextLoadMoreBody(GamingPath()), expected);
}

TEST_F(MainViewModelTest, AdvertisementSlotsFollowTheRunningCountAcrossBatches) {
    // Queued before Create because construction starts the first load. The first batch of 13 ends
    // right on a slot: a count that restarted with each batch would mark the 6th room of the
    // second one, position 19, instead of position 20.
    Double().QueueReplies(ShowbizPath(), {Batch(1, 13), Batch(101, 10)});
    auto& m = Create();
    Settle();
    ASSERT_EQ(m.VeylItemList()->Count(), 13u);
    LoadMore();
    Settle();
    ASSERT_EQ(m.VeylItemList()->Count(), 23u);
    std::vector<std::size_t> slots;
    for (std::size_t i = 0; i < m.VeylItemList()->Count(); ++i) {
        if ((*m.VeylItemList())[i]->is_ads) slots.push_back(i + 1);
    }
    // the 6th and 13th of the first batch, then the 7th of the second (the 20th room received)
    EXPECT_EQ(slots, (std::vector<std::size_t>{6, 13, 20}));
}

TEST_F(MainViewModelTest, TheCountKeepsRunningAcrossANewSelection) {
    // Four rooms in each listing are too few for a slot of their own. Only a count that runs on
    // reaches one: 4 showbiz rooms plus 2 gaming rooms make the 6th, at index 1. The exclusion
    // list, unlike the count, does start again.
    Double().QueueReplies(ShowbizPath(), {Batch(1, 4)});
    Double().QueueReplies(GamingPath(), {Batch(201, 4)});
    auto& m = Create();
    Settle();
    m.SelectedIndex(0);
    Settle();
    ASSERT_EQ(m.VeylItemList()->Count(), 4u);
    EXPECT_TRUE((*m.VeylItemList())[1]->is_ads);  // the 6th room received since creation
    EXPECT_EQ(RequestsTo(GamingPath()).at(0).body, "ignoreUids=&tabType=00");
}

TEST_F(MainViewModelTest, ASlotFlagInTheReplyIsKept) {
    // Owner 1 is the first room received and so not on a slot position; its flag can come from the
    // reply alone. Owner 2 shows that an unflagged neighbour stays unflagged.
    Double().QueueReplies(ShowbizPath(), {Batch({{1, true, true, true}, {2}})});
    auto& m = Create();
    Settle();
    ASSERT_EQ(m.VeylItemList()->Count(), 2u);
    EXPECT_TRUE((*m.VeylItemList())[0]->is_ads);
    EXPECT_FALSE((*m.VeylItemList())[1]->is_ads);
}

TEST_F(MainViewModelTest, MissingCoverFallsBackToBigUrlAndARoomWithNeitherIsListedWithoutOne) {
    // The first batch holds the variants side by side: 1 and 5 have both pictures, 2 has just
    // bigUrl, 3 has a cover text that is present but empty, and 4 has neither. The empty text
    // counts as present and is kept, which sets it apart from the absent cover of 4.
    Double().QueueReplies(ShowbizPath(),
                          {
                              Batch({{1}, {2, false, true}, {3, true, false, false, std::string()}, {4, false, false}, {5}}),
                              Batch({{11}, {12}, {13}}),
                          });
    auto& m = Create();
    // Covers must be in place before a room reaches the list: bindings read them on insertion.
    std::vector<std::optional<std::string>> coverOnInsert;
    // Subscribed between Create and Settle, while the list is still empty, so no insertion is
    // missed. Each cover is copied at that moment; one filled in later would leave a wrong entry
    // here.
    m.VeylItemList()->CollectionChanged([&](auto&, const auto& e) {
        for (const auto& room : e.NewItems()) coverOnInsert.push_back(room->cover_m);
    });
    Settle();
    EXPECT_EQ(Owners(m), (std::vector<std::int32_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(coverOnInsert, (std::vector<std::optional<std::string>>{"m1.jpg", "big2.jpg", "", std::nullopt, "m5.jpg"}));
    EXPECT_FALSE(m.IsLoading());

    // The coverless room's owner is excluded too, so paging moves on: 11 is the 6th room received.
    EXPECT_EQ(NextLoadMoreBody(ShowbizPath()), "ignoreUids=1.2.3.4.5&tabType=ALL");
    ASSERT_EQ(m.VeylItemList()->Count(), 8u);
    EXPECT_TRUE((*m.VeylItemList())[5]->is_ads);
    EXPECT_EQ((*m.VeylItemList())[5]->owner, 11);
}

TEST_F(MainViewModelTest, AnEmptyReplyListsNothingAndEndsLoading) {
    Double().QueueReplies(ShowbizPath(), {{.body = "[]"}});
    auto& m = Create();
    Settle();
    EXPECT_TRUE(m.VeylItemList()->Empty());
    EXPECT_FALSE(m.IsLoading());
}

// Failures of the catalogue request.

struct FailureCase {
    // The name becomes the suffix of the test's name. The injector takes a path so that one case
    // can hit first the showbiz and then the gaming request.
    std::string name;
    std::function<void(const std::string& path)> inject;
};

void InjectFault(const std::string& path, ServiceDouble::Fault fault) { Double().SetFault(path, fault); }

// The table covers a bad status, bodies that cannot be parsed, bodies that parse but are no list
// (null and a single object), and a connection that is never made. The refused connection ignores
// the path, since it redirects the whole host.
const FailureCase kFailures[] = {
    {"ErrorStatus", [](const std::string& p) { InjectFault(p, {.status = 500}); }},
    {"MalformedJson", [](const std::string& p) { InjectFault(p, {.body = ServiceDouble::BodyFault::MalformedJson}); }},
    {"JsonNull", [](const std::string& p) { InjectFault(p, {.body = ServiceDouble::BodyFault::JsonNull}); }},
    {"TruncatedBody", [](const std::string& p) { InjectFault(p, {.body = ServiceDouble::BodyFault::Truncated}); }},
    {"NotAList", [](const std::string& p) { Double().SetReply(p, {.body = "{\"owner\":1}"}); }},
    {"ConnectionRefused",
     [](const std::string&) {
         // This replaces the entries that lead to the double, so TLS connections to quillora.test
         // go to the refused port until Restore puts them back.
         const auto port = std::to_string(TestSupport::RefusedPort());
         Platform::Net::NetworkSettings::ConnectTo({"quillora.test:443:127.0.0.1:" + port});
     }},
};

class CatalogueFailureTest : public MainViewModelTest, public ::testing::WithParamInterface<FailureCase> {
protected:
    // Two kinds of injection need two remedies: ResetControls clears what was set on the double,
    // and ConnectTo brings back the routes that the refused connection replaced.
    void Restore() {
        Double().ResetControls();
        Platform::Net::NetworkSettings::ConnectTo({Double().HttpsConnectTo(), Double().HttpConnectTo()});
    }
    // Repeats Restore because a failed ASSERT can leave the test between an injection and its own
    // Restore. It runs before the base class tears down.
    void TearDown() override {
        Restore();
        MainViewModelTest::TearDown();
    }
};

TEST_P(CatalogueFailureTest, AFailedLoadMoreKeepsTheListAndANewSelectionStaysEmpty) {
    auto& m = Create();
    Settle();
    const auto before = m.VeylItemList()->Items();
    ASSERT_FALSE(before.empty());

    // Injected after the first batch is in, so the load-more is what fails and there is a list to
    // keep.
    GetParam().inject(ShowbizPath());
    auto names = Record();
    LoadMore();
    Settle();
    // Raised and lowered again; a refused connection can fail before LoadMore has even returned.
    EXPECT_EQ(std::count(names->begin(), names->end(), "IsLoading"), 2);
    EXPECT_EQ(m.VeylItemList()->Items(), before);  // the same room objects, no more
    EXPECT_FALSE(m.IsLoading());
    Restore();

    // Unlike a load-more, a new selection empties the list before its request goes out, so a
    // failure leaves nothing of the old listing on show.
    GetParam().inject(GamingPath());
    m.SelectedIndex(0);
    Settle();
    EXPECT_TRUE(m.VeylItemList()->Empty());
    EXPECT_FALSE(m.IsLoading());
    Restore();

    // Nothing of the failed loads stayed in the exclusion list.
    EXPECT_EQ(NextLoadMoreBody(GamingPath()), "ignoreUids=&tabType=00");
    ExpectOnlyListing(m, Listing::Gaming, "00");
}

INSTANTIATE_TEST_SUITE_P(Faults, CatalogueFailureTest, ::testing::ValuesIn(kFailures),
                         [](const auto& p) { return p.param.name; });

// The options load.
std::string RegionJson(const std::vector<std::vector<std::string>>& groups, bool secondLacksSubTabs = false) {
    std::string json = "{\"tabs\":[";
    for (std::size_t g = 0; g < groups.size(); ++g) {
        json += (g ? "," : "") + std::string("{\"title\":\"G") + std::to_string(g) + "\"";
        // Leaves the member out of the group at index 1 altogether, which is not the same as an
        // empty array; the ids given for that group are then ignored. Otherwise {{"a", "b"}} gives
        // {"tabs":[{"title":"G0","subTabs":[{"id":"a"},{"id":"b"}]}]}.
        if (!(secondLacksSubTabs && g == 1)) {
            json += ",\"subTabs\":[";
            for (std::size_t i = 0; i < groups[g].size(); ++i)
                json += (i ? "," : "") + std::string("{\"id\":\"") + groups[g][i] + "\"}";
            json += "]";
        }
        json += "}";
    }
    return json + "]}";
}

std::vector<std::string> RegionIds(MainViewModel& m) {
    std::vector<std::string> ids;
    for (const auto& region : *m.CountryItemList()) ids.push_back(region->id.value_or(""));
    return ids;
}

TEST_F(MainViewModelTest, RegionGroupsAreFlattenedInOrderIntoTheSameList) {
    Double().SetReply(std::string(ServiceDouble::RegionListPath), {.body = RegionJson({{"a", "b", "c"}, {"d", "e", "f"}})});
    auto& m = Create();
    // Taken before any reply is handled, to show that the regions are added to this very object.
    // The category list behaves differently and is replaced, as a later test checks.
    const auto list = m.CountryItemList();
    Settle();
    EXPECT_EQ(RegionIds(m), (std::vector<std::string>{"a", "b", "c", "d", "e", "f"}));
    EXPECT_EQ(m.CountryItemList(), list);
}

TEST_F(MainViewModelTest, AGroupWithoutSubTabsKeepsTheEarlierRegionsAndSkipsTheCategories) {
    // The first group is already listed when the second turns out to have no subTabs. What was
    // added stays, and the options load ends there, before its category request.
    Double().SetReply(std::string(ServiceDouble::RegionListPath), {.body = RegionJson({{"a", "b", "c"}, {"d"}}, true)});
    auto& m = Create();
    Settle();
    EXPECT_EQ(RegionIds(m), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(RequestsTo(ServiceDouble::GameCategoryPath).empty());
    EXPECT_TRUE(m.GameCategoryItemList()->Empty());
    EXPECT_FALSE(m.IsLoading());
}

struct OptionFailureCase {
    std::string name;
    ServiceDouble::Fault fault;
};

class OptionFailureTest : public MainViewModelTest, public ::testing::WithParamInterface<OptionFailureCase> {};

// Regions are fetched before categories in the same load, so a failure here must also keep the
// category request from being sent.
TEST_P(OptionFailureTest, ARegionFailureListsNothingAndFetchesNoCategories) {
    Double().SetFault(std::string(ServiceDouble::RegionListPath), GetParam().fault);
    auto& m = Create();
    Settle();
    EXPECT_TRUE(m.CountryItemList()->Empty());
    EXPECT_TRUE(m.GameCategoryItemList()->Empty());
    EXPECT_TRUE(RequestsTo(ServiceDouble::GameCategoryPath).empty());
    EXPECT_FALSE(m.IsLoading());
}

// The reverse case: the regions are complete by the time the category request fails, and they must
// stay.
TEST_P(OptionFailureTest, ACategoryFailureKeepsTheRegionsAndNoCategories) {
    Double().SetFault(std::string(ServiceDouble::GameCategoryPath), GetParam().fault);
    auto& m = Create();
    Settle();
    std::size_t regions = 0;
    for (const auto& group : Double().Data().RegionGroups()) regions += group.subTabs.size();
    EXPECT_EQ(m.CountryItemList()->Count(), regions);
    EXPECT_TRUE(m.GameCategoryItemList()->Empty());
    EXPECT_FALSE(m.IsLoading());
}

// A JSON null reply is not among these faults; for the categories it has a test of its own below,
// since it replaces the list and raises a notification.
INSTANTIATE_TEST_SUITE_P(Faults, OptionFailureTest,
                         ::testing::Values(OptionFailureCase{"ErrorStatus", {.status = 404}},
                                           OptionFailureCase{"MalformedJson", {.body = ServiceDouble::BodyFault::MalformedJson}},
                                           OptionFailureCase{"TruncatedBody", {.body = ServiceDouble::BodyFault::Truncated}}),
                         [](const auto& p) { return p.param.name; });

TEST_F(MainViewModelTest, ANullCategoryReplyNotifiesAndTheNextReadCreatesAnEmptyList) {
    Double().SetFault(std::string(ServiceDouble::GameCategoryPath), {.body = ServiceDouble::BodyFault::JsonNull});
    auto& m = Create();
    // Reading the property now makes the view model create a list, so the comparison below is with
    // a real object. The null reply drops that list, the notification tells bindings to read
    // again, and that read creates a new empty list which later reads return unchanged.
    const auto firstList = m.GameCategoryItemList();
    const auto names = Record();
    Settle();
    EXPECT_EQ(std::count(names->begin(), names->end(), "GameCategoryItemList"), 1);
    const auto list = m.GameCategoryItemList();
    EXPECT_TRUE(list->Empty());
    EXPECT_NE(list, firstList);
    EXPECT_EQ(m.GameCategoryItemList(), list);
}

// The count of one matters as well: bindings hear of the new list once, not once for each category
// in it.
TEST_F(MainViewModelTest, AnOptionsLoadReplacesTheCategoryListObject) {
    auto& m = Create();
    const auto firstList = m.GameCategoryItemList();
    const auto names = Record();
    Settle();
    EXPECT_NE(m.GameCategoryItemList(), firstList);
    EXPECT_EQ(std::count(names->begin(), names->end(), "GameCategoryItemList"), 1);
}

// Selection.
TEST_F(MainViewModelTest, SelectingTheGamingTabNotifiesSetsTheFlagsAndStartsANewGamingLoad) {
    auto& m = Create();
    Settle();
    const auto names = Record();
    int resets = 0;
    m.VeylItemList()->CollectionChanged([&](auto&, const auto& e) {
        if (e.Action() == Platform::Mvvm::NotifyCollectionChangedAction::Reset) ++resets;
    });
    Double().ClearRequests();
    m.SelectedIndex(0);
    // Everything up to Settle is checked straight after the setter returns, so these steps happen
    // inside the call. The order is part of the check: the index first, then the old flag lowered
    // before the new one is raised, and loading last. The single Reset shows that the list is
    // emptied in one step, not room by room.
    EXPECT_EQ(*names, (std::vector<std::string>{"SelectedIndex", "IsShowbiz", "IsGaming", "IsLoading"}));
    EXPECT_EQ(resets, 1);
    EXPECT_TRUE(m.VeylItemList()->Empty());
    EXPECT_EQ(m.tabType, "00");
    EXPECT_EQ(m.list_type, "");
    Settle();
    EXPECT_EQ(RequestsTo(GamingPath()).size(), 1u);
    EXPECT_TRUE(RequestsTo(ShowbizPath()).empty());
    ExpectOnlyListing(m, Listing::Gaming, "00");
}

// With the log cleared and the names recorded after start-up, a single notification or request
// caused by the repeated index would be seen.
TEST_F(MainViewModelTest, SelectingTheSelectedTabDoesNothing) {
    auto& m = Create();
    Settle();
    const auto names = Record();
    const auto before = m.VeylItemList()->Items();
    Double().ClearRequests();
    m.SelectedIndex(1);
    Settle();
    EXPECT_TRUE(names->empty());
    EXPECT_TRUE(Double().Requests().empty());
    EXPECT_EQ(m.VeylItemList()->Items(), before);
}

TEST_F(MainViewModelTest, IndexTwoClearsBothFlagsAndLoadsShowbizWithThePreviousTabType) {
    auto& m = Create();
    Settle();
    m.SelectedIndex(0);
    Settle();
    const auto names = Record();
    Double().ClearRequests();
    m.SelectedIndex(2);
    // Coming from the gaming tab, IsShowbiz is already false, and a flag that does not change is
    // not announced. Index 2 has no tab type of its own, so "00" stays in place and goes out to
    // the showbiz path.
    EXPECT_EQ(*names, (std::vector<std::string>{"SelectedIndex", "IsGaming", "IsLoading"}));
    EXPECT_FALSE(m.IsGaming());
    EXPECT_FALSE(m.IsShowbiz());
    Settle();
    const auto sent = RequestsTo(ShowbizPath());
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].body, "ignoreUids=&tabType=00");
    EXPECT_EQ(m.tabType, "00");

    Double().ClearRequests();
    LoadMore();  // does nothing outside tabs 0 and 1
    Settle();
    EXPECT_TRUE(Double().Requests().empty());
}

// With -1 the old listing stays as it was, flags and rooms included. The load-more that follows
// must not send anything either, although IsShowbiz is still true.
TEST_F(MainViewModelTest, MinusOneOnlyStoresAndNotifies) {
    auto& m = Create();
    Settle();
    const auto names = Record();
    const auto before = m.VeylItemList()->Items();
    Double().ClearRequests();
    m.SelectedIndex(-1);
    LoadMore();
    Settle();
    EXPECT_EQ(*names, (std::vector<std::string>{"SelectedIndex"}));
    EXPECT_TRUE(m.IsShowbiz());
    EXPECT_TRUE(Double().Requests().empty());
    EXPECT_EQ(m.VeylItemList()->Items(), before);
}

TEST_F(MainViewModelTest, AHandlerThatSetsTheIndexBackToMinusOneStopsTheSelection) {
    auto& m = Create();
    Settle();
    // The handler changes the index while the setter for 0 is still running. The outer call must
    // therefore look at the stored index again after its notification; going on with 0 would
    // switch the flags and start a gaming load. The check for 0 keeps the handler from answering
    // its own notification for -1.
    m.PropertyChanged([&](auto&, const Platform::Mvvm::PropertyChangedEventArgs& e) {
        if (e.PropertyName() == "SelectedIndex" && m.SelectedIndex() == 0) m.SelectedIndex(-1);
    });
    Double().ClearRequests();
    m.SelectedIndex(0);
    Settle();
    EXPECT_EQ(m.SelectedIndex(), -1);
    EXPECT_TRUE(m.IsShowbiz());
    EXPECT_EQ(m.tabType, "ALL");
    EXPECT_TRUE(Double().Requests().empty());
}

// One tab is taken off the end per selection as long as there are more than two: four become
// three, then two, and a third selection leaves those two alone.
TEST_F(MainViewModelTest, TheTabTrimRemovesOneExtraTabPerSelection) {
    auto& m = Create();
    Settle();
    m.MenuTabs()->Add("EXTRA");
    m.MenuTabs()->Add("MORE");
    m.SelectedIndex(0);
    EXPECT_EQ(m.MenuTabs()->Items(), (std::vector<std::string>{"GAMING", "SHOWBIZ", "EXTRA"}));
    m.SelectedIndex(1);
    EXPECT_EQ(m.MenuTabs()->Items(), (std::vector<std::string>{"GAMING", "SHOWBIZ"}));
    m.SelectedIndex(0);
    EXPECT_EQ(m.MenuTabs()->Count(), 2u);
}

TEST_F(MainViewModelTest, LoadMoreCommandCanAlwaysExecute) {
    auto& m = Create();
    const auto command = m.LoadMoreRelayCommand();
    EXPECT_EQ(m.LoadMoreRelayCommand(), command);
    // Asked while the first load is still running and again at index -1, where executing does
    // nothing. The command stays enabled and leaves it to the load itself to refuse.
    EXPECT_TRUE(command->CanExecute({}));
    m.SelectedIndex(-1);
    EXPECT_TRUE(command->CanExecute({}));
}

// Picks from the side pane.
struct PickCase {
    // The name becomes the suffix of the test's name; the expected path also tells the test which
    // listing to compare with.
    std::string name;
    std::optional<std::string> list_type;
    bool region;  // tab type from a region, else from a category of that list type
    std::string expectedPath;
};

class PickTest : public MainViewModelTest, public ::testing::WithParamInterface<PickCase> {};

// The order of use is to set tabType and list_type first and then call SearchByKeyword, which
// reads both.
TEST_P(PickTest, APickLoadsTheCatalogueTheListTypeChoosesAndLoadMoreContinuesIt) {
    const auto& pick = GetParam();
    auto& m = Create();
    Settle();
    std::string tab;
    if (pick.region) {
        tab = Double().Data().RegionGroups().at(0).subTabs.at(0).id;
    } else {
        // There is no break, so the last category with a list type is used.
        for (const auto& category : Double().Data().Categories()) {
            if (!category.list_type.empty()) tab = category.tabId;
        }
    }
    ASSERT_FALSE(tab.empty());
    const Listing listing = pick.expectedPath == GamingPath() ? Listing::Gaming : Listing::Showbiz;
    // The load-more at the end needs rooms to exclude, so a tab with fewer than two rooms skips
    // the case and does not fail it.
    if (ListingOwners(listing, tab).size() < 2) GTEST_SKIP() << "the double lists too few rooms under " << tab;

    m.SearchKeyword("PICKED");
    m.tabType = tab;
    m.list_type = pick.list_type;
    Double().ClearRequests();
    m.SearchByKeyword();
    // The flags follow the list type as soon as the call returns, before any reply.
    EXPECT_EQ(m.IsGaming(), listing == Listing::Gaming);
    EXPECT_EQ(m.IsShowbiz(), listing == Listing::Showbiz);
    Settle();
    const auto sent = RequestsTo(pick.expectedPath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].body, "ignoreUids=&tabType=" + tab);
    ExpectOnlyListing(m, listing, tab);
    // The index still says showbiz even when a gaming category was picked, so the load-more below
    // has to follow the pick and not the index. The keyword is kept but is not part of the request
    // body.
    EXPECT_EQ(m.SelectedIndex(), 1);
    EXPECT_EQ(m.SearchKeyword(), "PICKED");

    const auto expected = Body(Owners(m), tab);  // the owners listed before the load-more
    EXPECT_EQ(NextLoadMoreBody(pick.expectedPath), expected);
    ExpectOnlyListing(m, listing, tab);
}

// An empty list type and an absent one are different values: "" leads to the showbiz path, while
// "1" and an absent value both lead to the gaming path.
INSTANTIATE_TEST_SUITE_P(Picks, PickTest,
                         ::testing::Values(PickCase{"Region", "", true, ShowbizPath()},
                                           PickCase{"GamingCategory", "1", false, GamingPath()},
                                           PickCase{"AbsentListTypeCountsAsGaming", std::nullopt, false, GamingPath()}),
                         [](const auto& p) { return p.param.name; });

// An absent tab type must not stop the load or drop the parameter; its name is sent with nothing
// after it.
TEST_F(MainViewModelTest, ARegionPickWithoutAnIdSendsAnEmptyTabType) {
    auto& m = Create();
    Settle();
    m.tabType = std::nullopt;
    m.list_type = "";
    Double().ClearRequests();
    m.SearchByKeyword();
    Settle();
    const auto sent = RequestsTo(ShowbizPath());
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].body, "ignoreUids=&tabType=");
}

// Overlapping loads: whatever order the replies come in, only the current listing is shown, each room
// once, and the exclusion list names exactly the rooms shown.
TEST_F(MainViewModelTest, FastTabSwitchesKeepOnlyTheLastListing) {
    // Four loads overlap: showbiz from Create, then gaming, showbiz and gaming again. With these
    // delays the gaming replies arrive at about 150 ms and the showbiz ones at about 400 ms, after
    // the current listing is already shown. The first gaming reply is outdated too, though it
    // belongs to the right listing; added beside the second it could list rooms twice, which
    // ExpectOnlyListing checks.
    Double().SetFault(ShowbizPath(), {.delay = 400ms});
    Double().SetFault(GamingPath(), {.delay = 150ms});
    auto& m = Create();
    m.SelectedIndex(0);
    m.SelectedIndex(1);
    m.SelectedIndex(0);
    EXPECT_TRUE(m.IsLoading());
    Settle();  // the slow showbiz replies come last and are dropped
    EXPECT_EQ(RequestsTo(ShowbizPath()).size(), 2u);
    EXPECT_FALSE(m.IsLoading());
    ExpectOnlyListing(m, Listing::Gaming, "00");
    const auto owners = Owners(m);
    // Takes the delays away before the load-more that compares the exclusion list with the rooms
    // on show.
    Double().ResetControls();
    EXPECT_EQ(NextLoadMoreBody(GamingPath()), Body(owners, "00"));
    ExpectOnlyListing(m, Listing::Gaming, "00");
}

TEST_F(MainViewModelTest, ASlowOldReplyAfterTheNewListingArrivedIsDropped) {
    auto& m = Create();
    Settle();
    // Set after the first batch, so just the load-more is slow. The gaming reply has no delay and
    // is listed first; the showbiz rooms come about 300 ms later and must not be appended to it.
    Double().SetFault(ShowbizPath(), {.delay = 300ms});
    LoadMore();
    m.SelectedIndex(0);  // the load-more of the old listing is still on its way
    Settle();
    ExpectOnlyListing(m, Listing::Gaming, "00");
    EXPECT_FALSE(m.IsLoading());
}

TEST_F(MainViewModelTest, DoubleTapOnLoadMoreSendsOneRequest) {
    auto& m = Create();
    Settle();
    const auto before = m.VeylItemList()->Count();
    // The delay keeps the first request open while the second tap is made. Both taps would
    // otherwise send the same exclusion list and could bring the same rooms twice.
    Double().SetFault(ShowbizPath(), {.delay = 200ms});
    Double().ClearRequests();
    LoadMore();
    LoadMore();
    Settle();
    EXPECT_EQ(RequestsTo(ShowbizPath()).size(), 1u);
    EXPECT_GT(m.VeylItemList()->Count(), before);
    ExpectOnlyListing(m, Listing::Showbiz, "ALL");
    Double().ResetControls();
    const auto expected = Body(Owners(m), "ALL");  // the owners listed before the load-more
    EXPECT_EQ(NextLoadMoreBody(ShowbizPath()), expected);
}

TEST_F(MainViewModelTest, LoadMoreWaitsForTheFirstBatchOfItsListing) {
    auto& m = Create();
    Settle();
    // Holds back the first gaming batch so that the load-more falls into the gap where the old
    // list is gone and the new one is still empty. Once the batch is in, a load-more works again
    // and names its owners, as the end of the test shows.
    Double().SetFault(GamingPath(), {.delay = 200ms});
    Double().ClearRequests();
    m.SelectedIndex(0);
    LoadMore();  // would send an empty exclusion list again
    Settle();
    EXPECT_EQ(RequestsTo(GamingPath()).size(), 1u);
    ExpectOnlyListing(m, Listing::Gaming, "00");
    Double().ResetControls();
    const auto expected = Body(Owners(m), "00");  // the owners listed before the load-more
    EXPECT_EQ(NextLoadMoreBody(GamingPath()), expected);
}

}  // namespace
}  // namespace ViewModelTests
