/*
 * Checks that item containers stay matched to their items while the source is edited, the view is
 * scrolled or the template is replaced. Table-driven tests build a scrolled grid over 2000 rooms,
 * note the realised containers, apply one edit given the first and last realised index, and then
 * look at the containers. One table compares the state before layout with the old one and the
 * state after it with a list built anew; the other counts how many containers were prepared and
 * recycled. The remaining tests cover pooled containers after a template change and a plain
 * ItemsControl that keeps a container for each item.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "platform/xaml/ListViewBase.h"
#include "platform/xaml/Panel.h"

namespace {

using namespace Platform::Xaml;
using namespace Platform::Xaml::Controls;
using Rooms = Platform::Mvvm::ObservableCollection<std::string>;

// 100 x 50 tiles in a 1000 x 500 view: 10 a row. Scrolled to 5000 the view shows items 1000-1099 and,
// with two viewports of cache on each side, items 800-1299 are realised.
constexpr double ScrolledTo = 5000;

// The realised ranges expected below follow from this size, so changing it changes the numbers in
// the tests.
std::shared_ptr<FrameworkElement> Tile() {
    auto tile = std::make_shared<Grid>();
    tile->Width(100);
    tile->Height(50);
    return tile;
}

// The numbered names are distinct, and they have to be: strings compare by content, so looking up
// the container of a repeated name could find the wrong index.
std::shared_ptr<Rooms> RoomsNamed(const std::string& prefix, int count) {
    auto rooms = std::make_shared<Rooms>();
    for (int i = 0; i < count; ++i) rooms->Add(prefix + std::to_string(i));
    return rooms;
}

// Counts the containers it prepares.
class CountingGrid : public GridView {
public:
    int prepared = 0;

protected:
    // The base call does the real filling of the container; the count also includes the
    // preparation done while the list is first built, so a test resets it before its edit.
    void PrepareContainerForItemOverride(ContentControl& container, const IInspectable& item) override {
        ++prepared;
        GridView::PrepareContainerForItemOverride(container, item);
    }
};

template <class List = GridView>
std::shared_ptr<List> ListOver(const std::shared_ptr<Rooms>& rooms, double offset) {
    auto list = std::make_shared<List>();
    list->ItemTemplate(std::make_shared<DataTemplate>(&Tile));
    list->ItemsSource(rooms);
    // The first layout, at offset 0, gives the scroll host a size and an extent before it is asked
    // to move. The empty arguments of ChangeView leave the horizontal offset and zoom alone, and
    // the final true skips the animation, so the layout that follows works at the new offset.
    list->Measure({1000, 500});
    list->Arrange({0, 0, 1000, 500});
    list->ScrollHost()->ChangeView(std::nullopt, offset, std::nullopt, true);
    list->UpdateLayout();
    return list;
}

// Null when the item at the index is not realised.
std::shared_ptr<ContentControl> ContainerAt(const ItemsControl& list, int index) {
    return std::dynamic_pointer_cast<ContentControl>(list.ContainerFromIndex(index));
}

// Asks for each index in turn, so the result is ascending and its front and back are the first and
// last realised index.
std::vector<int> RealisedIndexes(const ItemsControl& list, const Rooms& rooms) {
    std::vector<int> indexes;
    for (int i = 0; i < static_cast<int>(rooms.Count()); ++i) {
        if (list.ContainerFromIndex(i)) indexes.push_back(i);
    }
    return indexes;
}

// Every realised container shows the item at its index, and the three ways of asking agree.
void ExpectAgreesWithSource(const ItemsControl& list, const Rooms& rooms) {
    const int count = static_cast<int>(rooms.Count());
    // One step outside either end must give null and not the nearest container.
    EXPECT_EQ(list.ContainerFromIndex(-1), nullptr);
    EXPECT_EQ(list.ContainerFromIndex(count), nullptr);
    for (int i = 0; i < count; ++i) {
        const auto container = ContainerAt(list, i);
        // Items outside the realised range have no container, which is no failure here.
        if (!container) continue;
        const auto item = box_value(rooms[static_cast<std::size_t>(i)]);
        EXPECT_EQ(container->Content(), item) << "index " << i;
        EXPECT_EQ(container->DataContext(), item) << "index " << i;
        EXPECT_EQ(list.IndexFromContainer(container), i);
        EXPECT_EQ(list.ContainerFromItem(item), container) << "index " << i;
    }
}

struct EditCase {
    const char* name;
    // Changes the rooms, given the first and last realised index.
    std::function<void(Rooms&, int first, int last)> edit;
    // Containers whose items the edit removes; -1 for all of them.
    int lost;
};

// GoogleTest finds this by argument type and prints the case's name in a failure message in place
// of its bytes.
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class RealisedIndexTest : public ::testing::TestWithParam<EditCase> {};

TEST_P(RealisedIndexTest, ContainersFollowTheirItemsAndLayoutRealisesWhatAFreshListWould) {
    const auto& c = GetParam();
    auto rooms = RoomsNamed("room ", 2000);
    auto grid = ListOver(rooms, ScrolledTo);
    const auto before = RealisedIndexes(*grid, *rooms);
    // The view holds 10 rows and 20 more are cached on either side, which makes 50 rows of 10
    // items, from 800 to 1299.
    ASSERT_EQ(before.size(), 500u);
    ASSERT_EQ(before.front(), 800);
    // Holding the containers as keys keeps them alive, so a container that was let go cannot be
    // confused with a new one at the same address.
    std::map<std::shared_ptr<ContentControl>, std::string> shown;
    for (const int i : before) shown[ContainerAt(*grid, i)] = (*rooms)[static_cast<std::size_t>(i)];

    c.edit(*rooms, before.front(), before.back());

    // Before any layout: the containers still realised kept their items, at the items' new indexes.
    ExpectAgreesWithSource(*grid, *rooms);
    int kept = 0;
    for (const auto& [container, item] : shown) {
        const auto index = grid->IndexFromContainer(container);
        // A container whose item was removed no longer has an index, so it is left out of the
        // count of those kept.
        if (index < 0) continue;
        ++kept;
        EXPECT_EQ((*rooms)[static_cast<std::size_t>(index)], item);
        EXPECT_EQ(container->Content(), box_value(item));
    }
    // RemoveInside, for example, loses one container, so 499 of the 500 must still be in use
    // before any layout has run.
    EXPECT_EQ(kept, c.lost < 0 ? 0 : static_cast<int>(shown.size()) - c.lost);

    grid->UpdateLayout();
    ExpectAgreesWithSource(*grid, *rooms);
    auto copy = std::make_shared<Rooms>();
    for (const auto& room : rooms->Items()) copy->Add(room);
    // The offset is read back from the grid because an edit can shorten the list. With 750 rooms
    // left there are 75 rows, 3750 high, so a view of 500 can start no lower than 3250 and the
    // earlier 5000 is out of reach.
    const auto fresh = ListOver(copy, grid->ScrollHost()->VerticalOffset());
    EXPECT_EQ(fresh->ScrollHost()->VerticalOffset(), grid->ScrollHost()->VerticalOffset());
    EXPECT_EQ(RealisedIndexes(*grid, *rooms), RealisedIndexes(*fresh, *copy));
}

// A removal followed by an insertion, so a realised item loses its container even if it lands
// inside the range again. The target index counts after the removal: moving to 1999 in a list of
// 2000 appends, as 1999 rooms are left by then. The name is copied first because the removal
// destroys the element.
void Move(Rooms& rooms, int from, int to) {
    const auto room = rooms[static_cast<std::size_t>(from)];
    rooms.RemoveAt(static_cast<std::size_t>(from));
    rooms.Insert(static_cast<std::size_t>(to), room);
}

// An insertion costs no container wherever it falls, since the realised items just take new
// indexes. A removal costs one if its index lies from 800 to 1299 and none outside that range.
INSTANTIATE_TEST_SUITE_P(
    Table, RealisedIndexTest,
    ::
        testing::
            Values(
                EditCase{"InsertAtTheStart", [](Rooms& r, int, int) { r.Insert(0, "new"); }, 0},
                EditCase{"InsertAtTheFirstRealised", [](Rooms& r, int first, int) { r.Insert(first, "new"); }, 0},
                EditCase{"InsertInside", [](Rooms& r, int first, int last) { r.Insert((first + last) / 2, "new"); }, 0},
                EditCase{"InsertAtTheLastRealised", [](Rooms& r, int, int last) { r.Insert(last, "new"); }, 0},
                EditCase{"InsertJustAfterTheRealised", [](Rooms& r, int, int last) { r.Insert(last + 1, "new"); }, 0},
                EditCase{"Append", [](Rooms& r, int, int) { r.Add("new"); }, 0},
                EditCase{"ManyInsertsBeforeAndInside",
                         [](Rooms& r, int first, int) {
                             // These go in at indexes 0 to 203, all before the realised items, and
                             // push those 30 places on.
                             for (int i = 0; i < 30; ++i)
                                 r.Insert(static_cast<std::size_t>(i * 7), "before " + std::to_string(i));
                             // The added 30 makes up for that shift: the first realised item is
                             // now at 830, and the inserts land at 830, 841 and so on up to 1149,
                             // among the realised items.
                             for (int i = 0; i < 30; ++i)
                                 r.Insert(static_cast<std::size_t>(first + 30 + i * 11), "inside " + std::to_string(i));
                         },
                         0},
                EditCase{"RemoveTheFirstItem", [](Rooms& r, int, int) { r.RemoveAt(0); }, 0},
                EditCase{"RemoveTheFirstRealised", [](Rooms& r, int first, int) { r.RemoveAt(first); }, 1},
                EditCase{"RemoveInside", [](Rooms& r, int first, int last) { r.RemoveAt((first + last) / 2); }, 1},
                EditCase{"RemoveTheLastRealised", [](Rooms& r, int, int last) { r.RemoveAt(last); }, 1},
                EditCase{"RemoveJustAfterTheRealised", [](Rooms& r, int, int last) { r.RemoveAt(last + 1); }, 0},
                EditCase{"RemoveEveryRealised",
                         [](Rooms& r, int first, int last) {
                             // Each removal moves the next item into the same place, so the index
                             // stays fixed while the loop counts 500 removals.
                             for (int i = first; i <= last; ++i) r.RemoveAt(static_cast<std::size_t>(first));
                         },
                         -1},
                EditCase{"RemoveTheEndBelowTheRealised",
                         [](Rooms& r, int first, int) {
                             while (r.Count() > static_cast<std::size_t>(first - 50)) r.RemoveAt(r.Count() - 1);
                         },
                         -1},
                EditCase{"MoveFromBeforeToInside", [](Rooms& r, int first, int) { Move(r, 10, first + 40); }, 0},
                EditCase{"MoveInsideToEarlier", [](Rooms& r, int first, int last) { Move(r, (first + last) / 2, first + 3); }, 1},
                EditCase{"MoveFromInsideToTheEnd",
                         [](Rooms& r, int first, int) { Move(r, first + 5, static_cast<int>(r.Count()) - 1); }, 1},
                EditCase{
                    "ClearAndRefill",
                    [](Rooms& r, int, int) {
                        // Clearing gives up all the containers, and the new names match none of
                        // the old. The 1500 new rooms make 150 rows, enough for the offset of 5000
                        // to remain valid.
                        r.Clear();
                        for (int i = 0; i < 1500; ++i) r.Add("again " + std::to_string(i));
                    },
                    -1}),
    [](const ::testing::TestParamInfo<EditCase>& p) { return std::string(p.param.name); });

struct WorkCase {
    const char* name;
    std::function<void(Rooms&, int first, int last)> edit;
    // Also the expected number of content-changing events that are not about recycling.
    int prepared;
    int recycled;
};

void PrintTo(const WorkCase& c, std::ostream* os) { *os << c.name; }

class RealisedWorkTest : public ::testing::TestWithParam<WorkCase> {};

// Only the containers whose item changed are prepared again; a load-more past the realised items touches none.
TEST_P(RealisedWorkTest, PreparesOnlyTheContainersWhoseItemChanged) {
    const auto& c = GetParam();
    auto rooms = RoomsNamed("room ", 2000);
    auto grid = ListOver<CountingGrid>(rooms, ScrolledTo);
    const auto realised = RealisedIndexes(*grid, *rooms);
    int recycled = 0, changing = 0;
    // The same event announces both a container being filled and one going to the recycle queue,
    // and the flag tells them apart. Subscribing after the list is built keeps its initial
    // containers out of the counts.
    grid->ContainerContentChanging(
        [&](const IInspectable&, ContainerContentChangingEventArgs& e) { ++(e.InRecycleQueue() ? recycled : changing); });
    grid->prepared = 0;

    c.edit(*rooms, realised.front(), realised.back());
    grid->UpdateLayout();

    EXPECT_EQ(grid->prepared, c.prepared);
    EXPECT_EQ(changing, c.prepared);
    EXPECT_EQ(recycled, c.recycled);
    // The offset has not moved, so the same indexes are realised, though with other items in some
    // of them.
    EXPECT_EQ(RealisedIndexes(*grid, *rooms), realised);
    ExpectAgreesWithSource(*grid, *rooms);
}

// With items 800 to 1299 realised, an insertion at 900 pushes the last one to 1300 and out of
// range, so one container is recycled and one prepared. A removal at 3 moves item 800 out to 799
// and brings 1300 in at 1299. A removal at 1300 touches nothing realised.
INSTANTIATE_TEST_SUITE_P(
    Table, RealisedWorkTest,
    ::testing::Values(
        WorkCase{"AppendABatch",
                 [](Rooms& r, int, int) {
                     // The new rooms start at index 2000, far beyond the last realised one.
                     for (int i = 0; i < 1000; ++i) r.Add("more " + std::to_string(i));
                 },
                 0, 0},
        // The realised range stays where it is: one item enters it at the start and one leaves at the end.
        WorkCase{"InsertBefore", [](Rooms& r, int, int) { r.Insert(3, "new"); }, 1, 1},
        WorkCase{"InsertInside", [](Rooms& r, int first, int) { r.Insert(static_cast<std::size_t>(first + 100), "new"); }, 1, 1},
        WorkCase{"RemoveBefore", [](Rooms& r, int, int) { r.RemoveAt(3); }, 1, 1},
        WorkCase{"RemoveInside", [](Rooms& r, int first, int) { r.RemoveAt(static_cast<std::size_t>(first + 100)); }, 1, 1},
        WorkCase{"RemoveAfter", [](Rooms& r, int, int last) { r.RemoveAt(static_cast<std::size_t>(last + 1)); }, 0, 0}),
    [](const ::testing::TestParamInfo<WorkCase>& p) { return std::string(p.param.name); });

std::shared_ptr<DataTemplate> NamedTileTemplate(const std::string& name) {
    // The name is captured by value because the template builds its tiles long after this function
    // has returned.
    return std::make_shared<DataTemplate>([name] {
        auto tile = Tile();
        tile->Name(name);
        return tile;
    });
}

class NamedSelector : public DataTemplateSelector {
public:
    std::shared_ptr<DataTemplate> chosen = NamedTileTemplate("selected");

protected:
    // The same template for whatever item is asked about, so one name is expected on all the
    // tiles.
    std::shared_ptr<DataTemplate> SelectTemplateCore(const IInspectable&) override { return chosen; }
};

// Equal names collapse in the set, so a result with a single name proves that no realised
// container shows a different root; a container without one adds "no root" and breaks the
// comparison.
std::set<std::string> RootNames(const ItemsControl& list, const Rooms& rooms) {
    std::set<std::string> names;
    for (const int i : RealisedIndexes(list, rooms)) {
        const auto root = std::dynamic_pointer_cast<FrameworkElement>(ContainerAt(list, i)->ContentRoot());
        names.insert(root ? root->Name() : "no root");
    }
    return names;
}

// Recycled containers keep the template they were prepared with only while the list's template stays the same.
TEST(RealisedTemplateTest, AChangedTemplateOrSelectorReachesEveryContainerRealisedAfterIt) {
    auto rooms = RoomsNamed("room ", 2000);
    auto grid = std::make_shared<GridView>();
    grid->ItemTemplate(NamedTileTemplate("first"));
    grid->ItemsSource(rooms);
    grid->Measure({1000, 500});
    grid->Arrange({0, 0, 1000, 500});
    grid->ScrollHost()->ChangeView(std::nullopt, ScrolledTo, std::nullopt, true);
    grid->UpdateLayout();
    // At the top there is nothing to cache above, so 100 items in view and 200 below them are
    // realised, fewer than before.
    grid->ScrollHost()->ChangeView(std::nullopt, 0.0, std::nullopt, true);
    grid->UpdateLayout();  // 500 containers made, 300 realised: 200 wait in the pool
    ASSERT_EQ(RootNames(*grid, *rooms), (std::set<std::string>{"first"}));

    // The pooled containers were prepared with the first template and are not realised now, so the
    // change has to reach them later, when they are taken out again.
    grid->ItemTemplate(NamedTileTemplate("second"));
    grid->UpdateLayout();
    EXPECT_EQ(RootNames(*grid, *rooms), (std::set<std::string>{"second"}));
    // Scrolling back needs 500 containers where 300 were in use, which draws on the pool and would
    // show "first" if an old root survived.
    grid->ScrollHost()->ChangeView(std::nullopt, ScrolledTo, std::nullopt, true);
    grid->UpdateLayout();
    EXPECT_EQ(RootNames(*grid, *rooms), (std::set<std::string>{"second"}));
    ExpectAgreesWithSource(*grid, *rooms);

    // The template is cleared so that the selector alone decides what the tiles look like.
    grid->ItemTemplate(nullptr);
    grid->ItemTemplateSelector(std::make_shared<NamedSelector>());
    grid->UpdateLayout();
    EXPECT_EQ(RootNames(*grid, *rooms), (std::set<std::string>{"selected"}));
    ExpectAgreesWithSource(*grid, *rooms);
}

// A list that does not virtualise holds one container per item; an insertion or removal keeps the others.
TEST(ItemsControlContainersTest, OneItemAddedOrRemovedLeavesTheOtherContainersInPlace) {
    auto list = std::make_shared<ItemsControl>();
    for (int i = 0; i < 5; ++i) list->Items().Append(box_value("item " + std::to_string(i)));
    // Checks the panel's child order, the content and the lookup in both directions, all without
    // asking for a layout. A failed ASSERT ends only this lambda, and the test carries on.
    auto expectInOrder = [&](const std::vector<std::string>& items) {
        const auto panel = list->ItemsPanelRoot();
        ASSERT_EQ(panel->Children().Size(), items.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            const auto container = ContainerAt(*list, static_cast<int>(i));
            ASSERT_NE(container, nullptr);
            EXPECT_EQ(panel->Children().GetAt(static_cast<std::uint32_t>(i)), container);
            EXPECT_EQ(container->Content(), box_value(items[i]));
            EXPECT_EQ(list->IndexFromContainer(container), static_cast<int>(i));
        }
        EXPECT_EQ(list->ContainerFromIndex(static_cast<int>(items.size())), nullptr);
    };
    // These two are followed through the edits to show that they are moved and not built again.
    const auto second = ContainerAt(*list, 1), fourth = ContainerAt(*list, 3);

    list->Items().InsertAt(2, box_value(std::string("new")));
    expectInOrder({"item 0", "item 1", "new", "item 2", "item 3", "item 4"});
    EXPECT_EQ(ContainerAt(*list, 1), second);
    // The insertion at 2 lies after the second container, which stays at 1, and before the fourth,
    // which goes from 3 to 4.
    EXPECT_EQ(ContainerAt(*list, 4), fourth);

    list->Items().RemoveAt(0);
    expectInOrder({"item 1", "new", "item 2", "item 3", "item 4"});
    // Removing the first item moves both down by one, to 0 and 3.
    EXPECT_EQ(ContainerAt(*list, 0), second);
    EXPECT_EQ(ContainerAt(*list, 3), fourth);
    // A container that does not belong to the list has no index.
    EXPECT_EQ(list->IndexFromContainer(std::make_shared<ContentControl>()), -1);

    list->Items().Append(box_value(std::string("last")));
    list->Items().InsertAt(0, box_value(std::string("first")));
    expectInOrder({"first", "item 1", "new", "item 2", "item 3", "item 4", "last"});

    list->Items().Clear();
    expectInOrder({});
    // The test still holds this container, but the list has given it up and no longer knows its
    // index.
    EXPECT_EQ(list->IndexFromContainer(second), -1);
}

}  // namespace
