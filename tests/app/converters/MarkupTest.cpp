/*
 * Loads a page from markup and checks that the converter and the template selector work when they
 * are named there instead of being built in code. A property change on the page must reach the
 * GridView's visibility through the binding, and the rooms added later must get cells from the
 * templates in the page's resources.
 */
#include <gtest/gtest.h>

#include <memory>

#include "app/common/MyTemplateSelector.h"
#include "app/converters/MarkupTypes.h"
#include "app/viewmodels/VeylItem.h"
#include "platform/mvvm/ObservableObject.h"
#include "platform/xaml/Bindable.h"
#include "platform/xaml/ListViewBase.h"
#include "platform/xaml/Page.h"
#include "platform/xaml/Panel.h"
#include "platform/xaml/XamlReader.h"

namespace {

using namespace Platform::Xaml;
using namespace Platform::Xaml::Controls;
using Quillora::ViewModels::VeylItem;

// Serves as both the page and the source of its own binding, so it needs change notification as
// well.
class GridPage : public Page, public Platform::Mvvm::ObservableObject {
public:
    bool IsShowbiz() const { return _isShowbiz; }
    // The name has to match the one registered for binding and the path in the markup, or the
    // OneWay binding would miss the change.
    void IsShowbiz(bool value) { SetProperty(_isShowbiz, value, "IsShowbiz"); }

private:
    bool _isShowbiz = false;
};

// The templates stand before the selector that refers to them, because a StaticResource in XAML
// cannot look ahead.
constexpr const char* Markup = R"(<Page
    xmlns="http://schemas.microsoft.com/winfx/2006/xaml/presentation"
    xmlns:x="http://schemas.microsoft.com/winfx/2006/xaml"
    xmlns:converters="using:Quillora.Converters"
    xmlns:common="using:Quillora.Common">
  <Page.Resources>
    <converters:BooleanToVisibilityConverter x:Key="BooleanToVisibilityConverter"/>
    <DataTemplate x:Key="Normal"><Grid x:Name="NormalCell" Height="20"/></DataTemplate>
    <DataTemplate x:Key="Ad"><StackPanel x:Name="AdCell" Height="20"/></DataTemplate>
    <common:MyTemplateSelector x:Key="Selector" NormalTemplate="{StaticResource Normal}" AdTemplate="{StaticResource Ad}"/>
  </Page.Resources>
  <Grid>
    <GridView x:Name="Rooms" ItemTemplateSelector="{StaticResource Selector}"
              Visibility="{x:Bind IsShowbiz, Mode=OneWay, Converter={StaticResource BooleanToVisibilityConverter}}"/>
  </Grid>
</Page>)";

TEST(AppMarkupTest, ConverterAndSelectorWorkFromPageMarkup) {
    // The registrations come before the load, so that the reader can resolve the prefixed types
    // and the bound property.
    Quillora::Converters::RegisterMarkupTypes();
    Quillora::Common::RegisterTemplateSelectorMarkup();
    Data::BindableRegistry::Register<GridPage>().Property("IsShowbiz", [](GridPage& p) { return p.IsShowbiz(); });
    auto page = std::make_shared<GridPage>();
    // Markup before the colons still means the namespace, although a constant of that name is in
    // scope: C++ ignores variables in this lookup.
    auto bindings = Markup::XamlReader::LoadComponent(page, Markup);
    bindings->Initialize();
    const auto rooms = page->FindName("Rooms").as<GridView>();
    // Collapsed comes from the initial false, so Initialize has already run the converter once.
    EXPECT_EQ(rooms->Visibility(), Visibility::Collapsed);
    page->IsShowbiz(true);
    EXPECT_EQ(rooms->Visibility(), Visibility::Visible);

    auto list = std::make_shared<Platform::Mvvm::ObservableCollection<std::shared_ptr<VeylItem>>>();
    // Left at its defaults, which must make it an ordinary room, not an ad.
    list->Add(std::make_shared<VeylItem>());
    auto ad = std::make_shared<VeylItem>();
    ad->is_ads = true;
    list->Add(ad);
    rooms->ItemsSource(list);
    rooms->Measure({400, 400});
    rooms->Arrange({0, 0, 400, 400});
    const auto root = [&](int i) {
        return std::dynamic_pointer_cast<FrameworkElement>(
            std::dynamic_pointer_cast<ContentControl>(rooms->ContainerFromIndex(i))->ContentRoot());
    };
    EXPECT_EQ(root(0)->Name(), "NormalCell");
    EXPECT_EQ(root(1)->Name(), "AdCell");
}

}  // namespace
