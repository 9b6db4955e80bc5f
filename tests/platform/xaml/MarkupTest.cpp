/*
 * Builds element trees from markup and checks how they stay connected to a model. The test types
 * have to be registered before a page is loaded, since the loader finds converters, properties and
 * list types through the registries. Loading creates the elements and connects the handlers, but
 * bound values arrive only when the page is shown. From then on, model notifications refresh the
 * live bindings, and a two-way binding also writes back. The remaining cases cover parse errors,
 * package addresses and visual states written in markup.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/async/Dispatcher.h"
#include "platform/mvvm/ObservableObject.h"
#include "platform/xaml/Application.h"
#include "platform/xaml/Bindable.h"
#include "platform/xaml/IValueConverter.h"
#include "platform/xaml/InputInjector.h"
#include "platform/xaml/ListViewBase.h"
#include "platform/xaml/Page.h"
#include "platform/xaml/Panel.h"
#include "platform/xaml/ProgressRing.h"
#include "platform/xaml/TextBlock.h"
#include "platform/xaml/VisualState.h"
#include "platform/xaml/Window.h"
#include "platform/xaml/XamlReader.h"
#include "platform/xaml/XamlTypeRegistry.h"

namespace Tests {

using namespace Platform::Xaml;
using namespace Platform::Xaml::Controls;
using Platform::Mvvm::ObservableCollection;

// The source side of the bindings. Setters go through SetProperty with the property's name, and
// that name decides which bindings are refreshed, so it has to match the name registered in
// RegisterTestTypes.
class SourceModel : public Platform::Mvvm::ObservableObject {
public:
    std::optional<std::string> Title() const { return _title; }
    void Title(std::optional<std::string> value) { SetProperty(_title, std::move(value), "Title"); }
    bool IsBusy() const { return _isBusy; }
    void IsBusy(bool value) {
        // Counted before SetProperty compares the values, so a write-back of an equal value is
        // noticed too.
        ++isBusyWrites;
        SetProperty(_isBusy, value, "IsBusy");
    }
    bool Flag() const { return _flag; }
    void Flag(bool value) { SetProperty(_flag, value, "Flag"); }
    int Count() const { return _count; }
    void Count(int value) { SetProperty(_count, value, "Count"); }
    std::shared_ptr<ObservableCollection<std::string>> Items() const { return _items; }
    void Items(std::shared_ptr<ObservableCollection<std::string>> value) { SetProperty(_items, std::move(value), "Items"); }

    // Changes without telling anyone, then a notification for everything.
    void SilentlySet(std::string title, int count) {
        // Assigns the fields directly, so no notification goes out and bound elements keep their
        // old values until RaiseAll.
        _title = std::move(title);
        _count = count;
    }
    // An empty property name stands for every property.
    void RaiseAll() { RaisePropertyChanged(""); }
    int isBusyWrites = 0;

private:
    std::optional<std::string> _title = "first";
    bool _isBusy = false;
    bool _flag = true;
    int _count = 1;
    std::shared_ptr<ObservableCollection<std::string>> _items = std::make_shared<ObservableCollection<std::string>>();
};

class BoolToVisibility : public Data::IValueConverter {
public:
    IInspectable Convert(const IInspectable& value, const TypeName&, const IInspectable&, const std::string&) override {
        return box_value(unbox_value<bool>(value) ? Visibility::Visible : Visibility::Collapsed);
    }
    // The reverse of Convert: Visible gives true and Collapsed gives false, so a value survives
    // the round trip.
    IInspectable ConvertBack(const IInspectable& value, const TypeName&, const IInspectable&, const std::string&) override {
        return box_value(unbox_value<Visibility>(value) == Visibility::Visible);
    }
};

// Stands in for a page's code-behind. The loader calls Connect for handler names in the markup,
// and the two vectors keep what was connected and what was raised, so a test can compare both in
// order.
class BindingPage : public Page, public Markup::IComponentConnector {
public:
    // Created with the page, so it can be filled before the markup is loaded and bound.
    std::shared_ptr<SourceModel> Model = std::make_shared<SourceModel>();
    std::vector<std::string> connected;
    std::vector<std::string> raised;

    void Connect(std::string_view eventName, std::string_view handlerName,
                 const std::shared_ptr<DependencyObject>& target) override {
        connected.push_back(std::string(eventName) + ":" + std::string(handlerName));
        // Handlers are chosen by name, and the target is cast to the type that owns the event. A
        // name without a branch is only recorded.
        if (handlerName == "List_ItemClick") {
            std::dynamic_pointer_cast<ListView>(target)->ItemClick([this](const IInspectable&, ItemClickEventArgs& e) {
                raised.push_back("click " + unbox_value<std::string>(e.ClickedItem()));
            });
        } else if (handlerName == "Flagged_Tapped") {
            std::dynamic_pointer_cast<UIElement>(target)->Tapped(
                [this](const IInspectable&, Input::TappedRoutedEventArgs&) { raised.push_back("tap"); });
        }
    }
};

}  // namespace Tests

namespace {

using namespace Platform::Xaml;
using namespace Platform::Xaml::Controls;
using Tests::BindingPage;
using Tests::SourceModel;

void RegisterTestTypes() {
    // The registries serve the whole process, while this is called for each test. The static
    // initialiser makes the registration run once.
    static const bool done = [] {
        auto& converter = Markup::XamlTypeRegistry::Register(
            "Tests.BoolToVisibility", typeid(Tests::BoolToVisibility), std::nullopt,
            [] { return IInspectable(std::shared_ptr<Data::IValueConverter>(std::make_shared<Tests::BoolToVisibility>())); });
        (void)converter;
        // Only "IsBusy" gets a setter, because it is the property that a two-way binding writes
        // to; the others are read.
        Data::BindableRegistry::Register<SourceModel>()
            .Property("Title", [](SourceModel& m) { return m.Title(); })
            .Property(
                "IsBusy", [](SourceModel& m) { return m.IsBusy(); },
                [](SourceModel& m, const IInspectable& v) { m.IsBusy(unbox_value<bool>(v)); })
            .Property("Flag", [](SourceModel& m) { return m.Flag(); })
            .Property("Count", [](SourceModel& m) { return m.Count(); })
            .Property("Items", [](SourceModel& m) { return m.Items(); });
        Data::BindableRegistry::Register<BindingPage>().Property("Model", [](BindingPage& p) { return p.Model; });
        // Makes collections of strings acceptable as an ItemsSource, which the bound list and its
        // replacement need.
        ItemsSourceView::RegisterListType<std::string>();
        // ms-appx addresses are looked up below this folder, so it must be set before
        // LoadComponent asks for the page.
        Markup::AppPackage::Folder(QUILLORA_SOURCE_DIR "/tests/platform/xaml");
        return true;
    }();
    (void)done;
}

class MarkupTest : public ::testing::Test {
protected:
    // The list is filled before loading, so the first values taken already hold two items. The
    // page is not in the window yet, which lets tests look at the state before Loading.
    void SetUp() override {
        RegisterTestTypes();
        page->Model->Items()->Add("alpha");
        page->Model->Items()->Add("beta");
        bindings = Application::LoadComponent(page, "ms-appx:///BindingPage.xaml");
    }
    void TearDown() override {
        // The window outlives the test, so the page is taken out of it and the work this queues is
        // run before the fixture goes.
        Window::Current().Content(nullptr);
        Platform::Async::Dispatcher::UI().RunUntilIdle();
    }
    // Placing the page in the window and draining the dispatcher brings it through Loading, where
    // the bindings take their values. Tests that expect bound values call this first.
    void Show() {
        Window::Current().SetSize({800, 600});
        Window::Current().Content(page);
        Platform::Async::Dispatcher::UI().RunUntilIdle();
    }
    template <class T>
    std::shared_ptr<T> Named(const char* name) {
        // An unknown name and an element of another type both end in a null pointer. The failure
        // is recorded with the name, and the null goes back to the caller.
        auto found = page->FindName(name).try_as<T>();
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    std::shared_ptr<BindingPage> page = std::make_shared<BindingPage>();
    std::shared_ptr<Markup::ComponentBindings> bindings;
};

TEST_F(MarkupTest, BuildsTheTreeWithAttributesAttachedPropertiesResourcesAndHandlers) {
    const auto root = Named<Grid>("LayoutRoot");
    EXPECT_EQ(root->RowDefinitions().size(), 2u);
    EXPECT_EQ(Grid::GetRow(*Named<ListView>("List")), 1);
    const auto flagged = Named<Grid>("Flagged");
    EXPECT_EQ(flagged->Height(), 40);  // from the style resource
    EXPECT_EQ(flagged->Margin(), (Thickness{2, 4, 2, 4}));
    EXPECT_EQ(Canvas::GetZIndex(*flagged), 3);
    EXPECT_EQ(Named<TextBlock>("Plain")->Text(), "Hello");
    EXPECT_EQ(Named<TextBlock>("Plain")->FontSize(), 20);
    EXPECT_TRUE(Named<ListView>("List")->IsItemClickEnabled());
    // Handlers are connected during loading, so both are on record although the page was never
    // shown.
    EXPECT_EQ(page->connected, (std::vector<std::string>{"Tapped:Flagged_Tapped", "ItemClick:List_ItemClick"}));
    EXPECT_EQ(bindings->Count(), 6u);
}

TEST_F(MarkupTest, BindingsTakeTheirValuesAtTheFirstLoadingInOrder) {
    EXPECT_EQ(Named<TextBlock>("TitleLive")->Text(), "");  // nothing before Loading
    Show();
    EXPECT_TRUE(bindings->IsInitialized());
    EXPECT_EQ(Named<TextBlock>("TitleOnce")->Text(), "first");
    EXPECT_EQ(Named<TextBlock>("TitleLive")->Text(), "first");
    EXPECT_EQ(Named<TextBlock>("CountText")->Text(), "1");
    EXPECT_EQ(Named<Grid>("Flagged")->Visibility(), Visibility::Visible);
    const auto list = Named<ListView>("List");
    // Containers exist only once the list has been laid out, which Show has done. Index 1 is the
    // second item added in SetUp.
    ASSERT_NE(list->ContainerFromIndex(1), nullptr);
    const auto cell = std::dynamic_pointer_cast<ContentControl>(list->ContainerFromIndex(1))->ContentRoot();
    EXPECT_EQ(std::dynamic_pointer_cast<TextBlock>(cell)->Text(), "beta");
}

TEST_F(MarkupTest, NotificationsRefreshOneWayBindingsOnlyAndTheEmptyNameRefreshesAll) {
    Show();
    page->Model->Title("second");
    EXPECT_EQ(Named<TextBlock>("TitleLive")->Text(), "second");
    // A one-time binding keeps the value it took at Loading, whatever is reported later.
    EXPECT_EQ(Named<TextBlock>("TitleOnce")->Text(), "first");
    page->Model->Title(std::nullopt);
    EXPECT_EQ(Named<TextBlock>("TitleLive")->Text(), "none");  // the absent value
    page->Model->Flag(false);
    EXPECT_EQ(Named<Grid>("Flagged")->Visibility(), Visibility::Collapsed);

    page->Model->SilentlySet("third", 7);
    // The model already holds 7, but without a notification the text must stay at "1".
    EXPECT_EQ(Named<TextBlock>("CountText")->Text(), "1");
    // The empty name reaches both live texts at once, and the one-time text still says "first".
    page->Model->RaiseAll();
    EXPECT_EQ(Named<TextBlock>("TitleLive")->Text(), "third");
    EXPECT_EQ(Named<TextBlock>("CountText")->Text(), "7");
    EXPECT_EQ(Named<TextBlock>("TitleOnce")->Text(), "first");
}

TEST_F(MarkupTest, TwoWayWritesBackOnlyAfterTheValuesWereTaken) {
    const auto ring = Named<ProgressRing>("Ring");
    // Were this written back, the model would become busy and its value would no longer replace
    // the ring's. The write counter shows that the setter was not even called.
    ring->IsActive(true);  // before Loading: no write-back
    EXPECT_EQ(page->Model->isBusyWrites, 0);
    Show();
    EXPECT_FALSE(ring->IsActive());  // the source's value replaced it
    page->Model->IsBusy(true);
    EXPECT_TRUE(ring->IsActive());
    // The opposite direction of the change before it: the element changes and the model follows.
    ring->IsActive(false);
    EXPECT_FALSE(page->Model->IsBusy());
}

TEST_F(MarkupTest, ListFollowsTheNewListObjectAndTheOldListsChanges) {
    Show();
    const auto list = Named<ListView>("List");
    // The collection itself reports this addition; the model's "Items" property does not change.
    page->Model->Items()->Add("gamma");
    list->UpdateLayout();
    EXPECT_EQ(list->Items().Size(), 3u);
    auto replacement = std::make_shared<Platform::Mvvm::ObservableCollection<std::string>>();
    replacement->Add("only");
    // Here the property changes instead, so the binding must hand the new collection to the list,
    // which drops from three items to one.
    page->Model->Items(replacement);
    EXPECT_EQ(list->Items().Size(), 1u);
    // The tap needs a container for index 0, and the new item gets one during layout.
    list->UpdateLayout();
    Input::InputInjector::Tap(*std::dynamic_pointer_cast<UIElement>(list->ContainerFromIndex(0)));
    EXPECT_EQ(page->raised, (std::vector<std::string>{"click only"}));
}

// The last field is a part of the expected message, not all of it, so the wording around it can
// change.
struct BadMarkupCase {
    const char* name;
    const char* xaml;
    const char* messagePart;
};

class BadMarkupTest : public ::testing::TestWithParam<BadMarkupCase> {};

TEST_P(BadMarkupTest, FailsWithAClearMessage) {
    RegisterTestTypes();
    // Only a parse error is caught; another exception type escapes and fails the case. FAIL leaves
    // the test when nothing is thrown.
    try {
        Markup::XamlReader::Load(GetParam().xaml);
        FAIL() << "expected an error";
    } catch (const Markup::XamlParseException& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().messagePart), std::string::npos) << e.what();
    }
}

// Joined to its neighbours as a string literal. It begins with a space, so it can follow the
// element name directly, and it has no line break, so line numbers in messages count just the
// breaks of the case itself.
#define NS \
    R"( xmlns="http://schemas.microsoft.com/winfx/2006/xaml/presentation" xmlns:x="http://schemas.microsoft.com/winfx/2006/xaml")"
INSTANTIATE_TEST_SUITE_P(
    Table, BadMarkupTest,
    ::testing::Values(BadMarkupCase{"broken xml", "<Grid" NS "><TextBlock></Grid>", "line 1"},
                      BadMarkupCase{"unknown type", "<Grid" NS ">\n<Gird/></Grid>", "Unknown type: Gird (line 2)"},
                      BadMarkupCase{"unknown member", "<Grid" NS " Widht=\"3\"/>", "Unknown member Widht"},
                      BadMarkupCase{"bad number", "<Grid" NS " Width=\"wide\"/>", "Not a number"},
                      BadMarkupCase{"bad enum", "<Grid" NS " Visibility=\"Hidden\"/>", "Unknown value: Hidden"},
                      BadMarkupCase{"missing resource", "<Grid" NS " Style=\"{StaticResource Nope}\"/>", "Nope"},
                      BadMarkupCase{"handler without page", "<Grid" NS " Tapped=\"OnTap\"/>", "OnTap"}));

TEST(AppPackageTest, AddressesOutsideThePackageAreNotFound) {
    // Climbing out of the folder and using another scheme both end in the error for a file that is
    // not found.
    EXPECT_THROW(Markup::AppPackage::ReadText("ms-appx:///../etc/passwd"), Platform::FileNotFoundException);
    EXPECT_THROW(Markup::AppPackage::ReadText("file:///etc/passwd"), Platform::FileNotFoundException);
    // Registered text answers for its address without a file on disk.
    Markup::AppPackage::RegisterText("ms-appx:///Inline.xaml", "<Grid/>");
    EXPECT_EQ(Markup::AppPackage::ReadText("ms-appx:///Inline.xaml"), "<Grid/>");
}

}  // namespace

namespace {

TEST(VisualStateMarkupTest, ActiveTriggerAppliesItsStateAndLeavingRestoresTheLocalValue) {
    // "Wide" starts with its trigger off, so the box keeps its local width of 100 at first. The
    // setters name the box through x:Name, which works although it comes after the groups in the
    // markup.
    const auto root = Markup::XamlReader::Load(R"(<Grid)" NS R"( x:Name="Root">
  <VisualStateManager.VisualStateGroups>
    <VisualStateGroup x:Name="Size">
      <VisualState x:Name="Wide">
        <VisualState.StateTriggers><StateTrigger IsActive="False"/></VisualState.StateTriggers>
        <VisualState.Setters><Setter Target="Box.Width" Value="300"/></VisualState.Setters>
      </VisualState>
      <VisualState x:Name="Hidden">
        <VisualState.Setters><Setter Target="Box.Visibility" Value="Collapsed"/></VisualState.Setters>
      </VisualState>
    </VisualStateGroup>
  </VisualStateManager.VisualStateGroups>
  <Grid x:Name="Box" Width="100"/>
</Grid>)")
                          .as<Grid>();
    const auto box = root->FindName("Box").as<Grid>();
    const auto& groups = VisualStateManager::GetVisualStateGroups(*root);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0]->Name(), "Size");
    const auto trigger = groups[0]->States()[0]->StateTriggers().at(0);
    // The trigger list holds the base type, so a cast is needed to reach IsActive. Switching it on
    // applies the setter at once, with no layout or dispatcher run.
    std::static_pointer_cast<StateTrigger>(trigger)->IsActive(true);
    EXPECT_EQ(box->Width(), 300);
    EXPECT_EQ(groups[0]->CurrentState()->Name(), "Wide");
    std::static_pointer_cast<StateTrigger>(trigger)->IsActive(false);
    // The local 100 has to be remembered while the setter's 300 is in force, then put back. No
    // other state has a trigger, so the group ends with no current state.
    EXPECT_EQ(box->Width(), 100);
    EXPECT_EQ(groups[0]->CurrentState(), nullptr);
    // "Hidden" has no trigger and is reached only by name. A name that no group knows gives false
    // and no exception.
    EXPECT_TRUE(VisualStateManager::GoToState(*root, "Hidden", false));
    EXPECT_EQ(box->Visibility(), Visibility::Collapsed);
    EXPECT_FALSE(VisualStateManager::GoToState(*root, "Nope", false));
}

}  // namespace
