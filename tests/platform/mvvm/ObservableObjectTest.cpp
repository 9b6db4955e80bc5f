/*
 * Checks the change notification that ObservableObject gives its subclasses. Person supplies two
 * properties whose setters go through SetProperty, and Recorder subscribes to it and notes the
 * name, thread and sender of each event. The tests cover when an event is raised, on which thread,
 * and what happens when handlers are removed, also in the middle of a raise.
 */
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/mvvm/ObservableObject.h"

namespace {

using namespace Platform::Mvvm;

class Person : public ObservableObject {
public:
    const std::optional<std::string>& Name() const { return _name; }
    // SetProperty compares the new value with the field and, only if they differ, stores it and
    // then raises the event under the given name.
    void Name(std::optional<std::string> value) { SetProperty(_name, std::move(value), "Name"); }
    std::shared_ptr<int> Ref() const { return _ref; }
    void Ref(std::shared_ptr<int> value) { SetProperty(_ref, std::move(value), "Ref"); }
    void Reload() { RaisePropertyChanged(""); }

private:
    std::optional<std::string> _name;
    std::shared_ptr<int> _ref;
};

struct Recorder {
    std::vector<std::string> names;
    std::vector<std::thread::id> threads;
    std::vector<INotifyPropertyChanged*> senders;
    EventToken Attach(INotifyPropertyChanged& source) {
        // The handler keeps a pointer to this recorder, which must therefore stay in place for as
        // long as the source may raise.
        return source.PropertyChanged([this](INotifyPropertyChanged& sender, const PropertyChangedEventArgs& e) {
            names.push_back(e.PropertyName());
            threads.push_back(std::this_thread::get_id());
            senders.push_back(&sender);
        });
    }
};

TEST(ObservableObjectTest, NotifiesOnlyWhenTheValueChanges) {
    Person p;
    Recorder r;
    r.Attach(p);
    p.Name("Ada");
    p.Name(std::string("Ada"));  // same content, another string object
    p.Name(std::nullopt);
    p.Name(std::nullopt);
    p.Name("");  // empty differs from absent
    // Absent to "Ada", "Ada" to absent and absent to "" are the three changes; the two repeated
    // values raise nothing.
    EXPECT_EQ(r.names, (std::vector<std::string>{"Name", "Name", "Name"}));
    ASSERT_FALSE(r.senders.empty());
    EXPECT_EQ(r.senders.front(), &p);
}

TEST(ObservableObjectTest, SharedObjectsCompareByIdentity) {
    Person p;
    Recorder r;
    r.Attach(p);
    auto first = std::make_shared<int>(7);
    p.Ref(first);
    p.Ref(first);
    p.Ref(std::make_shared<int>(7));  // equal content, different object
    // Setting the same pointer again is silent. The second event comes from the new object,
    // although it also holds 7.
    EXPECT_EQ(r.names.size(), 2u);
}

TEST(ObservableObjectTest, RaisesSynchronouslyOnTheChangingThreadAndAfterStoring) {
    Person p;
    std::optional<std::string> seen;
    std::thread::id thread;
    p.PropertyChanged([&](INotifyPropertyChanged&, const PropertyChangedEventArgs&) {
        seen = p.Name();
        thread = std::this_thread::get_id();
    });
    std::thread worker([&] { p.Name("Grace"); });
    // Read before the join, after which the thread object no longer has the worker's id.
    const auto workerId = worker.get_id();
    // The join also orders the handler's writes to seen and thread before the reads below.
    worker.join();
    EXPECT_EQ(seen, "Grace");  // the handler already saw the new value
    EXPECT_EQ(thread, workerId);
}

TEST(ObservableObjectTest, EmptyNameMeansAllProperties) {
    Person p;
    Recorder r;
    r.Attach(p);
    p.Reload();
    EXPECT_EQ(r.names, (std::vector<std::string>{""}));
}

TEST(ObservableObjectTest, RemovedHandlerIsNotCalledAndOthersStay) {
    Person p;
    Recorder a, b;
    const auto tokenA = a.Attach(p);
    b.Attach(p);
    // Passing a token instead of a handler unsubscribes.
    p.PropertyChanged(tokenA);
    p.PropertyChanged(tokenA);  // twice is harmless
    p.Name("x");
    EXPECT_TRUE(a.names.empty());
    EXPECT_EQ(b.names.size(), 1u);
}

TEST(ObservableObjectTest, HandlerRemovingItselfDuringRaiseKeepsTheRestOfThisRaise) {
    Person p;
    std::vector<std::string> calls;
    // Declared ahead of the subscription because the handler captures it by reference; it is
    // assigned before the first raise reads it.
    EventToken self;
    self = p.PropertyChanged([&](INotifyPropertyChanged&, const PropertyChangedEventArgs&) {
        calls.push_back("first");
        p.PropertyChanged(self);
    });
    p.PropertyChanged([&](INotifyPropertyChanged&, const PropertyChangedEventArgs&) { calls.push_back("second"); });
    p.Name("a");
    p.Name("b");
    // The first raise reaches both handlers despite the removal, the second only the one that is
    // left.
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "second"}));
}

}  // namespace
