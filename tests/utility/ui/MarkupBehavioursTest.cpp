/*
 * Loads a page from markup and checks that attached properties written there reach the same
 * behaviours as calls from code. The markup types and the page's bindable property are registered
 * before loading; the window and the dispatcher then bring the page to life, and a tap and the
 * list's scroll mode show the result.
 */
#include <gtest/gtest.h>

#include <any>
#include <memory>

#include "platform/async/Dispatcher.h"
#include "platform/mvvm/RelayCommand.h"
#include "platform/xaml/Bindable.h"
#include "platform/xaml/Button.h"
#include "platform/xaml/InputInjector.h"
#include "platform/xaml/ListViewBase.h"
#include "platform/xaml/Page.h"
#include "platform/xaml/Window.h"
#include "platform/xaml/XamlReader.h"
#include "utility/ui/MarkupTypes.h"
#include "utility/ui/UIElementTapCommand.h"

namespace {

using namespace Platform::Xaml;
using namespace Platform::Xaml::Controls;

class BehaviourPage : public Page {
public:
    int loadMoreRuns = 0;
    // The command holds the page as a plain this pointer, so it must not run after the page is
    // destroyed.
    std::shared_ptr<Platform::Mvvm::ICommand> LoadMore =
        std::make_shared<Platform::Mvvm::RelayCommand>([this] { ++loadMoreRuns; });
};

constexpr const char* PageMarkup = R"(<Page
    xmlns="http://schemas.microsoft.com/winfx/2006/xaml/presentation"
    xmlns:x="http://schemas.microsoft.com/winfx/2006/xaml"
    xmlns:framework="using:Halvo.Utils.Framework">
  <Page.Resources>
    <Style x:Key="NoScroll" TargetType="ScrollViewer">
      <Setter Property="VerticalScrollMode" Value="Disabled"/>
    </Style>
  </Page.Resources>
  <Grid x:Name="Root" framework:ScrollViewerStyleChanger.Style="{StaticResource NoScroll}">
    <ListView x:Name="List"/>
    <Button x:Name="More" framework:UIElementTapCommand.ItemTapCommand="{x:Bind LoadMore, Mode=OneWay}"/>
  </Grid>
</Page>)";

TEST(MarkupBehavioursTest, PageMarkupSetsTheBehavioursAttachedProperties) {
    Halvo::Utils::Framework::RegisterMarkupTypes();
    // The binding in the markup finds LoadMore through this registration, so the string must match
    // the name used there.
    Data::BindableRegistry::Register<BehaviourPage>().Property("LoadMore", [](BehaviourPage& p) { return p.LoadMore; });
    auto page = std::make_shared<BehaviourPage>();
    Markup::XamlReader::LoadComponent(page, PageMarkup);
    Window::Current().Content(page);
    Platform::Async::Dispatcher::UI().RunUntilIdle();

    const auto more = page->FindName("More").as<Button>();
    EXPECT_EQ(Halvo::Utils::Framework::UIElementTapCommand::GetItemTapCommand(*more), page->LoadMore);
    Input::InputInjector::Tap(*more);
    EXPECT_EQ(page->loadMoreRuns, 1);
    const auto list = page->FindName("List").as<ListView>();
    // The markup contains no ScrollViewer element. The style set on the grid has to reach the one
    // inside the list, which exists only once the list has been loaded.
    EXPECT_EQ(list->ScrollHost()->VerticalScrollMode(), ScrollMode::Disabled);

    Window::Current().Content(nullptr);
    Platform::Async::Dispatcher::UI().RunUntilIdle();
}

}  // namespace
