/*
 * Checks the behaviours that turn input or loading into an effect on an element: a tap, an item
 * click or a key press runs a command, and a load puts a style on a nested scroll viewer.
 * RecordingCommand stands in for the application's command and logs the parameters it receives, so
 * a test sets a behaviour up, raises input and then compares the logs. Table tests share one body
 * and take their rows from a small struct. The style tests differ: they put elements into the
 * window and run the dispatcher, because the style arrives with the load.
 */
#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "platform/async/Dispatcher.h"
#include "platform/xaml/Control.h"
#include "platform/xaml/InputInjector.h"
#include "platform/xaml/ListViewBase.h"
#include "platform/xaml/Window.h"
#include "utility/ui/InvokeCommandByKeyDown.h"
#include "utility/ui/ListViewBaseCommandEx.h"
#include "utility/ui/ScrollViewerStyleChanger.h"
#include "utility/ui/UIElementTapCommand.h"

namespace {

using namespace Platform::Xaml;
using namespace Platform::Xaml::Controls;
using namespace Halvo::Utils::Framework;
using Platform::System::VirtualKey;
using Platform::Xaml::Input::InputInjector;

// Logs the parameter of both calls separately. Execute records even when the command was built
// with false, so a test can tell a behaviour that skips or disregards CanExecute from one that
// obeys it.
class RecordingCommand : public Platform::Mvvm::ICommand {
public:
    explicit RecordingCommand(bool can = true) : _can(can) {}
    bool CanExecute(const std::any& parameter) override {
        asked.push_back(Record(parameter));
        return _can;
    }
    void Execute(const std::any& parameter) override { executed.push_back(Record(parameter)); }
    // Handlers are dropped and a default token is returned. That is enough here because the answer
    // of CanExecute is fixed at construction, so there is no change to announce.
    Platform::Mvvm::EventToken CanExecuteChanged(Platform::Mvvm::CanExecuteChangedHandler) override { return {}; }
    void CanExecuteChanged(Platform::Mvvm::EventToken) override {}
    std::vector<std::any> asked;
    std::vector<std::any> executed;

private:
    // An element is kept by address only: the element holds this command, so holding the element would be a cycle.
    static std::any Record(const std::any& parameter) {
        // The pointer form of any_cast gives null on another type instead of throwing, so strings
        // fall through and are stored as they are. The match is on the exact type: a parameter
        // boxed as a pointer to a derived class would not be recognised here.
        if (const auto* element = std::any_cast<std::shared_ptr<DependencyObject>>(&parameter)) return element->get();
        return parameter;
    }
    bool _can;
};

// Reads back what Record stored for an element. Anything else, such as a string, gives null, so a
// wrong parameter shows up as a failed comparison and not as an exception. The address is meant
// for comparing; it does not keep the element alive.
const DependencyObject* Element(const std::any& parameter) {
    const auto* element = std::any_cast<DependencyObject*>(&parameter);
    return element ? *element : nullptr;
}

// Tap command

TEST(UIElementTapCommandTest, TapRunsTheCommandWithTheElementAndMarksTheTapHandled) {
    auto element = std::make_shared<Grid>();
    auto command = std::make_shared<RecordingCommand>(false);  // CanExecute is not asked
    UIElementTapCommand::SetItemTapCommand(*element, command);
    bool handledSeen = false;
    // The final true asks for events that are already marked handled; without it this handler
    // would be skipped in exactly the case under test. It is added after the behaviour's command
    // is set, so that it reads the flag once the behaviour has had its turn.
    element->AddHandler(
        UIElement::TappedEvent(), [&](const IInspectable&, RoutedEventArgs& e) { handledSeen = e.Handled(); }, true);
    InputInjector::Tap(*element);
    ASSERT_EQ(command->executed.size(), 1u);
    EXPECT_EQ(Element(command->executed[0]), element.get());
    EXPECT_TRUE(command->asked.empty());
    EXPECT_TRUE(handledSeen);
    EXPECT_EQ(UIElementTapCommand::GetItemTapCommand(*element), command);
}

struct TapCase {
    const char* name;
    int commandsSet;  // successive distinct commands
    bool lastIsNull;  // then set to null
    std::size_t runsOfLast;
};

class TapSubscriptionTest : public ::testing::TestWithParam<TapCase> {};

// Traced for "changed twice": setting A subscribes, setting B subscribes again, and one tap then
// runs both subscriptions. Each looks up the command at that moment and finds B, so B is logged
// twice and A not at all.
TEST_P(TapSubscriptionTest, EachChangeAddsOneSubscriptionThatRunsTheCurrentCommand) {
    const auto& c = GetParam();
    auto element = std::make_shared<Grid>();
    std::vector<std::shared_ptr<RecordingCommand>> commands;
    for (int i = 0; i < c.commandsSet; ++i) {
        commands.push_back(std::make_shared<RecordingCommand>());
        UIElementTapCommand::SetItemTapCommand(*element, commands.back());
    }
    if (c.lastIsNull) UIElementTapCommand::SetItemTapCommand(*element, nullptr);
    bool handled = false;
    element->AddHandler(
        UIElement::TappedEvent(), [&](const IInspectable&, RoutedEventArgs& e) { handled = e.Handled(); }, true);
    InputInjector::Tap(*element);
    EXPECT_TRUE(handled);
    // Writing i + 1 < size() leaves out the last command and avoids the unsigned wrap of size() -
    // 1. The next check calls back(), so a row must set at least one command.
    for (std::size_t i = 0; i + 1 < commands.size(); ++i) EXPECT_TRUE(commands[i]->executed.empty());
    EXPECT_EQ(commands.back()->executed.size(), c.runsOfLast);
}

INSTANTIATE_TEST_SUITE_P(Table, TapSubscriptionTest,
                         ::testing::Values(TapCase{"once", 1, false, 1},
                                           TapCase{"changed twice", 2, false, 2},  // two subscriptions, the current command twice
                                           TapCase{"then null", 1, true, 0},       // handled, nothing runs
                                           TapCase{"three times", 3, false, 3}));

TEST(UIElementTapCommandTest, NonElementIsIgnored) {
    // A Style can carry attached properties but cannot be tapped. The tap behaviour passes over
    // such a target quietly, while the item click and scroll viewer style behaviours throw on an
    // unsuitable one.
    auto object = std::make_shared<Style>();
    EXPECT_NO_THROW(UIElementTapCommand::SetItemTapCommand(*object, std::make_shared<RecordingCommand>()));
}

// Item click

struct ClickFixture : ::testing::Test {
    // Builds a list with a string at index 0 and null at index 1. The explicit Measure and Arrange
    // create the item containers without a window; the fixed cell size gives them an area to tap.
    void SetUp() override {
        items = std::make_shared<Platform::Mvvm::ObservableCollection<IInspectable>>();
        items->Add(box_value(std::string("first")));
        items->Add(nullptr);
        list = std::make_shared<GridView>();
        list->ItemTemplate(std::make_shared<DataTemplate>([] {
            auto cell = std::make_shared<Grid>();
            cell->Width(50);
            cell->Height(50);
            return cell;
        }));
        list->ItemsSource(items);
        list->DataContext(box_value(std::string("context")));
        list->Measure({500, 500});
        list->Arrange({0, 0, 500, 500});
    }
    // Dereferences the cast result unchecked, so the index must belong to an item whose container
    // exists after SetUp.
    UIElement& Container(int index) { return *std::dynamic_pointer_cast<UIElement>(list->ContainerFromIndex(index)); }

    std::shared_ptr<Platform::Mvvm::ObservableCollection<IInspectable>> items;
    std::shared_ptr<GridView> list;
};

struct ClickCase {
    bool clickEnabled;
    bool canExecute;
    int index;
    const char* expectedParameter;  // null: nothing runs
};

class ItemClickTest : public ClickFixture, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(ItemClickTest, RunsWithTheItemOrTheDataContextWhenAllowed) {
    const auto& c = GetParam();
    auto command = std::make_shared<RecordingCommand>(c.canExecute);
    ListViewBaseCommandEx::SetItemClickCommand(*list, command);
    // This value must not reach the command. The rows expect "first" or "context", so passing it
    // on would fail the comparison.
    ListViewBaseCommandEx::SetItemClickCommandParameter(*list, box_value(std::string("ignored")));
    list->IsItemClickEnabled(c.clickEnabled);
    InputInjector::Tap(Container(c.index));
    if (!c.expectedParameter) {
        EXPECT_TRUE(command->executed.empty());
        return;
    }
    ASSERT_EQ(command->executed.size(), 1u);
    EXPECT_EQ(std::any_cast<std::string>(command->executed[0]), c.expectedParameter);
    // CanExecute has to be asked about the same parameter that Execute gets. If it was not asked,
    // at(0) throws and the test fails instead of reading past the end.
    EXPECT_EQ(std::any_cast<std::string>(command->asked.at(0)), c.expectedParameter);
}

INSTANTIATE_TEST_SUITE_P(Table, ItemClickTest,
                         ::testing::Values(ClickCase{true, true, 0, "first"},
                                           ClickCase{true, true, 1, "context"},  // a null item passes the list's data context
                                           ClickCase{true, false, 0, nullptr},   // CanExecute false
                                           ClickCase{false, true, 0,
                                                     nullptr}));  // the behaviour does not switch item clicking on

TEST_F(ClickFixture, NoCommandSetRunsNothingAndOtherObjectsAreRefused) {
    list->IsItemClickEnabled(true);
    EXPECT_NO_THROW(InputInjector::Tap(Container(0)));
    auto notAList = std::make_shared<Grid>();
    // A try block is used instead of EXPECT_THROW because the text must be compared too, and this
    // exception carries it as the parameter name.
    try {
        ListViewBaseCommandEx::SetItemClickCommand(*notAList, std::make_shared<RecordingCommand>());
        FAIL() << "expected an error";
    } catch (const Platform::ArgumentNullException& e) {
        EXPECT_EQ(e.ParamName(), "Must be used on ListView/GridView!");
    }
}

// Key action

struct KeyCase {
    VirtualKey pressed;
    VirtualKey eventKey;
    bool coreEvent;
    bool runs;
};

class KeyActionTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyActionTest, RunsOnlyForTheExactKeyAndMarksHandled) {
    const auto& c = GetParam();
    auto action = std::make_shared<InvokeCommandByKeyDown>();
    // The command refuses in CanExecute, yet the matching rows expect a run: the key action does
    // not let that answer stop it.
    auto command = std::make_shared<RecordingCommand>(false);
    action->Command(command);
    // A row with None leaves the property untouched, which is how the last two rows test its
    // default value.
    if (c.pressed != VirtualKey::None) action->PressedKey(c.pressed);
    auto sender = std::make_shared<Grid>();
    Input::KeyRoutedEventArgs routed(c.eventKey);
    Platform::UI::Core::KeyEventArgs core(c.eventKey);
    // The arguments are boxed by address, so the Handled flag set by the action can be read from
    // the local object afterwards. Both objects must therefore outlive the call to Execute.
    const IInspectable parameter = c.coreEvent ? box_value(&core) : box_value(&routed);
    EXPECT_TRUE(action->Execute(IInspectable(sender), parameter).IsNull());
    EXPECT_EQ(command->executed.size(), c.runs ? 1u : 0u);
    EXPECT_EQ(c.coreEvent ? core.Handled() : routed.Handled(), c.runs);
    if (c.runs) {
        EXPECT_EQ(Element(command->executed[0]), sender.get());
    }
}

INSTANTIATE_TEST_SUITE_P(Table, KeyActionTest,
                         ::testing::Values(KeyCase{VirtualKey::Enter, VirtualKey::Enter, false, true},
                                           KeyCase{VirtualKey::Enter, VirtualKey::Space, false, false},
                                           KeyCase{VirtualKey::Enter, VirtualKey::Enter, true, true},
                                           KeyCase{VirtualKey::Enter, VirtualKey::Escape, true, false},
                                           KeyCase{VirtualKey::None, VirtualKey::None, false,
                                                   true},  // the default key matches only None
                                           KeyCase{VirtualKey::None, VirtualKey::Enter, false, false}));

TEST(KeyActionTest, OtherParameterKindsRunNothing) {
    InvokeCommandByKeyDown action;
    auto command = std::make_shared<RecordingCommand>();
    action.Command(command);
    // A string that spells the key's name is not a key event, and neither is null. Both calls also
    // pass a null sender, which the action has to tolerate.
    EXPECT_TRUE(action.Execute(nullptr, box_value(std::string("Enter"))).IsNull());
    EXPECT_TRUE(action.Execute(nullptr, nullptr).IsNull());
    EXPECT_TRUE(command->executed.empty());
    EXPECT_EQ(action.PressedKey(), VirtualKey::None);
}

// Style changer

class StyleChangerTest : public ::testing::Test {
protected:
    // The window is shared by the whole process. Removing the content and running the dispatcher
    // lets pending work finish here, before the next test begins.
    void TearDown() override {
        Window::Current().Content(nullptr);
        Platform::Async::Dispatcher::UI().RunUntilIdle();
    }
    static std::shared_ptr<Grid> Host(std::shared_ptr<UIElement> inner) {
        auto host = std::make_shared<Grid>();
        if (inner) host->Children().Append(std::move(inner));
        return host;
    }
};

// The attached value is kept per element, but the style that gets applied is shared. After A is
// set on the first host and B on the second, GetStyle on the first still returns A, while both
// viewers receive B because B was set last before they loaded.
TEST_F(StyleChangerTest, BothElementsGetTheStyleSetLastAtTheirLoad) {
    auto firstViewer = std::make_shared<ScrollViewer>();
    auto secondViewer = std::make_shared<ScrollViewer>();
    auto first = Host(firstViewer);
    auto second = Host(secondViewer);
    auto styleA = std::make_shared<Style>();
    auto styleB = std::make_shared<Style>();
    ScrollViewerStyleChanger::SetStyle(*first, styleA);
    ScrollViewerStyleChanger::SetStyle(*second, styleB);
    EXPECT_EQ(ScrollViewerStyleChanger::GetStyle(*first), styleA);
    auto root = std::make_shared<StackPanel>();
    root->Children().Append(first);
    root->Children().Append(second);
    Window::Current().Content(root);
    Platform::Async::Dispatcher::UI().RunUntilIdle();
    EXPECT_EQ(firstViewer->Style(), styleB);
    EXPECT_EQ(secondViewer->Style(), styleB);
}

// With no scroll viewer below the host, neither the host nor its child may receive the style in
// its place. The last check covers a target that is not an element at all, which throws.
TEST_F(StyleChangerTest, ElementWithoutScrollViewerIsLeftAlone) {
    auto leaf = std::make_shared<Grid>();
    auto host = Host(leaf);
    ScrollViewerStyleChanger::SetStyle(*host, std::make_shared<Style>());
    Window::Current().Content(host);
    Platform::Async::Dispatcher::UI().RunUntilIdle();
    EXPECT_EQ(leaf->Style(), nullptr);
    EXPECT_EQ(host->Style(), nullptr);
    EXPECT_THROW(ScrollViewerStyleChanger::SetStyle(*std::make_shared<Style>(), std::make_shared<Style>()),
                 Platform::InvalidCastException);
}

TEST_F(StyleChangerTest, EveryLoadAppliesTheStyleCurrentThen) {
    auto viewer = std::make_shared<ScrollViewer>();
    auto host = Host(viewer);
    auto styleA = std::make_shared<Style>();
    ScrollViewerStyleChanger::SetStyle(*host, styleA);
    Window::Current().Content(host);
    Platform::Async::Dispatcher::UI().RunUntilIdle();
    EXPECT_EQ(viewer->Style(), styleA);
    auto styleB = std::make_shared<Style>();
    ScrollViewerStyleChanger::SetStyle(*std::make_shared<Grid>(), styleB);  // another element replaces the shared style
    // Taking the host out and putting it back gives it a second load, and that load brings B to
    // the viewer. The host's own attached value was not changed and is still A.
    Window::Current().Content(nullptr);
    Window::Current().Content(host);
    Platform::Async::Dispatcher::UI().RunUntilIdle();
    EXPECT_EQ(viewer->Style(), styleB);
}

}  // namespace
