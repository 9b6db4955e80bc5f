/*
 * Checks the parts that list pages are built from, one at a time and without a window: the scroll
 * offset published to compositions, template roots, list headers, container transitions and edits
 * through a type-erased view. Scroll moves travel from ChangeView into a property set that callers
 * keep and read again later. Edits travel the other way, from ItemsSourceView into the collection
 * it was created on.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/composition/Compositor.h"
#include "platform/core/Exceptions.h"
#include "platform/xaml/ElementCompositionPreview.h"
#include "platform/xaml/ItemsSourceView.h"
#include "platform/xaml/ListViewBase.h"
#include "platform/xaml/Panel.h"
#include "tests/support/XamlBox.h"

namespace {

using namespace Platform;
using namespace Platform::Xaml;
using namespace Platform::Xaml::Controls;
using Platform::Xaml::Hosting::ElementCompositionPreview;
using TestSupport::Box;

TEST(ScrollViewerPropertySetTest, TranslationIsMinusTheScrolledDistances) {
    auto viewer = std::make_shared<ScrollViewer>();
    // Lets the view move sideways, so that the horizontal 10 below takes effect.
    viewer->HorizontalScrollMode(ScrollMode::Enabled);
    viewer->Content(IInspectable(Box(1000, 1000)));
    viewer->Measure({100, 100});
    viewer->Arrange({0, 0, 100, 100});
    viewer->ChangeView(10.0, 20.0, std::nullopt, true);
    const auto set = ElementCompositionPreview::GetScrollViewerManipulationPropertySet(viewer);
    Composition::Vector3 translation;
    ASSERT_EQ(set->TryGetVector3("Translation", translation), Composition::CompositionGetValueStatus::Succeeded);
    EXPECT_EQ(translation, (Composition::Vector3{-10, -20, 0}));  // where the view was when asked

    // A missing horizontal value keeps the 10 from before. The 300 lies within the 900 that
    // content of 1000 leaves in a viewport of 100. The set is not fetched again, so it must follow
    // the viewer by itself.
    viewer->ChangeView(std::nullopt, 300.0, std::nullopt);  // animated moves report too
    set->TryGetVector3("Translation", translation);
    EXPECT_EQ(translation, (Composition::Vector3{-10, -300, 0}));
    viewer->ChangeView(0.0, 0.0, std::nullopt, true);
    set->TryGetVector3("Translation", translation);
    EXPECT_EQ(translation, (Composition::Vector3{0, 0, 0}));

    // The same object each time, so expressions bound to an earlier result stay connected.
    EXPECT_EQ(ElementCompositionPreview::GetScrollViewerManipulationPropertySet(viewer), set);
    EXPECT_THROW(ElementCompositionPreview::GetScrollViewerManipulationPropertySet(nullptr), ArgumentNullException);
}

TEST(ContentTemplateRootTest, OnlyARootMadeFromTheTemplateCounts) {
    ContentControl control;
    control.Content(IInspectable(Box(1, 1)));
    EXPECT_EQ(control.ContentTemplateRoot(), nullptr);
    std::shared_ptr<Grid> made;
    // The factory also stores what it builds, which lets the test compare the root by identity.
    control.ContentTemplate(std::make_shared<DataTemplate>([&] { return made = Box(2, 2); }));
    control.Content(box_value(std::string("data")));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(control.ContentTemplateRoot(), made);
}

TEST(ListHeaderTest, TheHeaderSitsInAContentControlAndReportsItsChanges) {
    auto list = std::make_shared<ListView>();
    std::vector<IInspectable> seen;
    // Registered before the first header, so both assignments are seen. The value is read back
    // from the sender, which shows that it is already stored when the callback runs.
    list->RegisterPropertyChangedCallback(
        ListViewBase::HeaderProperty(),
        [&](DependencyObject& sender, const DependencyProperty& dp) { seen.push_back(sender.GetValue(dp)); });
    auto header = Box(100, 40);
    list->Header(IInspectable(header));
    ASSERT_NE(header->Parent(), nullptr);
    EXPECT_NE(dynamic_cast<ContentControl*>(header->Parent()), nullptr);
    // Replacing the element has to detach it; with its parent still set it could not be placed
    // elsewhere.
    list->Header(box_value(std::string("not an element")));
    EXPECT_EQ(header->Parent(), nullptr);
    EXPECT_EQ(seen, (std::vector<IInspectable>{IInspectable(header), box_value(std::string("not an element"))}));
}

TEST(ItemContainerTransitionsTest, NullLeavesNone) {
    ListView list;
    list.ItemContainerTransitions().push_back(std::make_shared<Media::Animation::EntranceThemeTransition>());
    // Null empties the collection; the getter still returns one that can be used.
    list.ItemContainerTransitions(nullptr);
    EXPECT_TRUE(list.ItemContainerTransitions().empty());
}

TEST(ItemsSourceViewEditTest, RemovesTheFirstEqualElementAndInsertsByType) {
    // "a" appears twice on purpose: removing it from b, a, c, a must leave b, c, a, so the later
    // one stays.
    auto items = std::make_shared<Mvvm::ObservableCollection<std::string>>(std::vector<std::string>{"b", "a", "c", "a"});
    auto view = ItemsSourceView::Create(IInspectable(items), [](ItemsChange, std::ptrdiff_t) {});
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->Remove(box_value(std::string("a"))));
    EXPECT_EQ(items->Items(), (std::vector<std::string>{"b", "c", "a"}));
    EXPECT_FALSE(view->Remove(box_value(std::string("z"))));
    EXPECT_FALSE(view->Remove(box_value(3)));  // another type is never equal
    view->Insert(0, box_value(std::string("a")));
    EXPECT_EQ(items->Items(), (std::vector<std::string>{"a", "b", "c", "a"}));
    // A wrong type and an index past the end throw before anything is stored, which the count of 4
    // confirms.
    EXPECT_THROW(view->Insert(0, box_value(3)), InvalidCastException);
    EXPECT_THROW(view->Insert(9, box_value(std::string("x"))), ArgumentOutOfRangeException);
    EXPECT_EQ(items->Count(), 4u);
}

}  // namespace
