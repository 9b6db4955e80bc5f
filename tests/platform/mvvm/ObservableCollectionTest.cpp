/*
 * Checks what ObservableCollection tells its listeners and when. The fixture subscribes before
 * each test and turns every event into a Change record, which the tests compare with the expected
 * sequence. Further tests change the list from inside a handler, which is allowed with one
 * listener and refused with two, and look up shared pointers by identity.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Exceptions.h"
#include "platform/mvvm/ObservableCollection.h"

namespace {

using namespace Platform::Mvvm;
using Action = NotifyCollectionChangedAction;

// One event as the listener saw it. The side without items has an empty vector and index -1, and a
// Reset has both sides that way.
struct Change {
    Action action;
    std::vector<std::string> newItems;
    std::ptrdiff_t newIndex;
    std::vector<std::string> oldItems;
    std::ptrdiff_t oldIndex;
    // A copy of the list taken inside the handler, which proves that the change was made before
    // the event was raised.
    std::vector<std::string> contentAtRaise;
    // Lets EXPECT_EQ compare whole sequences of records at once.
    bool operator==(const Change&) const = default;
};

class ObservableCollectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        list.CollectionChanged(
            [this](ObservableCollection<std::string>& sender, const NotifyCollectionChangedEventArgs<std::string>& e) {
                EXPECT_EQ(&sender, &list);
                changes.push_back(
                    {e.Action(), e.NewItems(), e.NewStartingIndex(), e.OldItems(), e.OldStartingIndex(), sender.Items()});
            });
    }
    ObservableCollection<std::string> list;
    std::vector<Change> changes;
};

TEST_F(ObservableCollectionTest, ReportsEachChangeWithPositionItemsAndTheContentAlreadyChanged) {
    list.Add("a");
    list.Add("c");
    list.Insert(1, "b");
    list.RemoveAt(0);
    EXPECT_TRUE(list.Remove("c"));
    EXPECT_FALSE(list.Remove("zz"));
    list.Clear();
    // Seven calls give six records, because removing the absent "zz" raises nothing. RemoveAt(0)
    // turns a, b, c into b, c, so the later removal of "c" reports index 1 and not 2.
    const std::vector<Change> expected = {
        {Action::Add, {"a"}, 0, {}, -1, {"a"}},           {Action::Add, {"c"}, 1, {}, -1, {"a", "c"}},
        {Action::Add, {"b"}, 1, {}, -1, {"a", "b", "c"}}, {Action::Remove, {}, -1, {"a"}, 0, {"b", "c"}},
        {Action::Remove, {}, -1, {"c"}, 1, {"b"}},        {Action::Reset, {}, -1, {}, -1, {}},
    };
    EXPECT_EQ(changes, expected);
}

TEST_F(ObservableCollectionTest, ClearOfAnEmptyListStillResets) {
    list.Clear();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].action, Action::Reset);
}

TEST_F(ObservableCollectionTest, BadPositionsFailAndChangeNothing) {
    list.Add("a");
    // Drops the record of the Add above, so that the emptiness check below speaks only of the
    // failing calls.
    changes.clear();
    EXPECT_THROW(list.Insert(2, "x"), Platform::ArgumentOutOfRangeException);
    EXPECT_THROW(list.RemoveAt(1), Platform::ArgumentOutOfRangeException);
    EXPECT_THROW((void)list[1], Platform::ArgumentOutOfRangeException);
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(list.Items(), (std::vector<std::string>{"a"}));
    list.Insert(1, "b");  // at Count is an append
    EXPECT_EQ(list[1], "b");
}

TEST(ObservableCollectionReentrancy, OneListenerMayChangeTheListFromItsHandler) {
    ObservableCollection<int> list;
    std::vector<std::ptrdiff_t> positions;
    list.CollectionChanged([&](ObservableCollection<int>& sender, const NotifyCollectionChangedEventArgs<int>& e) {
        positions.push_back(e.NewStartingIndex());
        // The condition ends the recursion: adding 1 triggers the nested Add(2), whose own event
        // adds nothing more. Each position is noted before the nested call, hence 0 and then 1.
        if (e.NewItems().front() == 1) sender.Add(2);
    });
    list.Add(1);
    EXPECT_EQ(list.Items(), (std::vector<int>{1, 2}));
    EXPECT_EQ(positions, (std::vector<std::ptrdiff_t>{0, 1}));
}

TEST(ObservableCollectionReentrancy, WithTwoListenersAChangeFromAHandlerIsRefused) {
    ObservableCollection<int> list;
    bool refused = false;
    list.CollectionChanged([&](ObservableCollection<int>& sender, const NotifyCollectionChangedEventArgs<int>& e) {
        if (e.Action() != NotifyCollectionChangedAction::Add) return;
        try {
            // With a second listener subscribed this throws before anything is stored, so 99 never
            // enters the list. The exception is caught here and does not reach the outer Add.
            sender.Add(99);
        } catch (const Platform::InvalidOperationException&) {
            refused = true;
        }
    });
    std::vector<std::ptrdiff_t> second;
    list.CollectionChanged([&](ObservableCollection<int>&, const NotifyCollectionChangedEventArgs<int>& e) {
        second.push_back(e.NewStartingIndex());
    });
    list.Add(1);
    EXPECT_TRUE(refused);
    EXPECT_EQ(list.Items(), (std::vector<int>{1}));
    // The second listener still gets the outer event, and just that one.
    EXPECT_EQ(second, (std::vector<std::ptrdiff_t>{0}));
    list.Add(2);  // the guard is released after the raise
    EXPECT_EQ(list.Count(), 2u);
}

TEST(ObservableCollectionIdentity, SharedItemsAreFoundByIdentity) {
    ObservableCollection<std::shared_ptr<int>> list;
    auto a = std::make_shared<int>(1);
    // Equal in content to a but another object. A comparison by value would find this one first
    // and give index 0.
    list.Add(std::make_shared<int>(1));
    list.Add(a);
    EXPECT_EQ(list.IndexOf(a), 1);
    EXPECT_TRUE(list.Remove(a));
    EXPECT_FALSE(list.Contains(a));
    EXPECT_EQ(list.Count(), 1u);
}

}  // namespace
