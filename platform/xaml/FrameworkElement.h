/*
 * Declares the element base that adds sizing, alignment, naming, data context, resources and
 * styling to UIElement. Most settings live in the dependency property store, with typed accessors
 * that box and unbox them, so a setter call ends in OnPropertyChanged like any other property
 * change. Subclasses shape their layout through MeasureOverride and ArrangeOverride, which the
 * final MeasureCore and ArrangeCore call with the margin already removed. The load state, the name
 * scope flag, the resources and the event lists are ordinary fields outside that store.
 */
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/mvvm/Event.h"
#include "platform/xaml/ResourceDictionary.h"
#include "platform/xaml/Style.h"
#include "platform/xaml/UIElement.h"

namespace Platform::Xaml {

class FrameworkElement;

// Carries both sizes by value, so handlers that run later from the queue still see the sizes of
// the change that caused them.
class SizeChangedEventArgs : public RoutedEventArgs {
public:
    SizeChangedEventArgs(Size previousSize, Size newSize) : _previousSize(previousSize), _newSize(newSize) {}
    Size PreviousSize() const { return _previousSize; }
    Size NewSize() const { return _newSize; }

private:
    Size _previousSize;
    Size _newSize;
};

using SizeChangedEventHandler = std::function<void(const IInspectable& sender, SizeChangedEventArgs& e)>;
using LoadingEventHandler = std::function<void(const IInspectable& sender, const IInspectable& args)>;

// An element with a size of its own, a margin and alignment, a name, a data context and a style.
class FrameworkElement : public UIElement {
public:
    // The static accessors identify the properties; compare them by address, as each returns a
    // reference to one registered object.
    static const DependencyProperty& WidthProperty();
    static const DependencyProperty& HeightProperty();
    static const DependencyProperty& MinWidthProperty();
    static const DependencyProperty& MinHeightProperty();
    static const DependencyProperty& MaxWidthProperty();
    static const DependencyProperty& MaxHeightProperty();
    static const DependencyProperty& MarginProperty();
    static const DependencyProperty& HorizontalAlignmentProperty();
    static const DependencyProperty& VerticalAlignmentProperty();
    static const DependencyProperty& NameProperty();
    static const DependencyProperty& TagProperty();
    static const DependencyProperty& DataContextProperty();
    static const DependencyProperty& StyleProperty();

    // NaN: sized by layout.
    double Width() const { return GetValueAs<double>(WidthProperty()); }
    // Passing NaN returns the element to being sized by layout. The new value takes effect at the
    // next layout pass, not in this call.
    void Width(double value) { SetValue(WidthProperty(), box_value(value)); }
    double Height() const { return GetValueAs<double>(HeightProperty()); }
    void Height(double value) { SetValue(HeightProperty(), box_value(value)); }
    double MinWidth() const { return GetValueAs<double>(MinWidthProperty()); }
    void MinWidth(double value) { SetValue(MinWidthProperty(), box_value(value)); }
    double MinHeight() const { return GetValueAs<double>(MinHeightProperty()); }
    void MinHeight(double value) { SetValue(MinHeightProperty(), box_value(value)); }
    double MaxWidth() const { return GetValueAs<double>(MaxWidthProperty()); }
    // Infinity means no limit. When the maximum is below the minimum, the minimum wins.
    void MaxWidth(double value) { SetValue(MaxWidthProperty(), box_value(value)); }
    double MaxHeight() const { return GetValueAs<double>(MaxHeightProperty()); }
    void MaxHeight(double value) { SetValue(MaxHeightProperty(), box_value(value)); }
    Thickness Margin() const { return GetValueAs<Thickness>(MarginProperty()); }
    void Margin(Thickness value) { SetValue(MarginProperty(), box_value(value)); }
    // The type is written with Xaml:: because inside the class the plain name means this method.
    Xaml::HorizontalAlignment HorizontalAlignment() const {
        return GetValueAs<Xaml::HorizontalAlignment>(HorizontalAlignmentProperty());
    }
    void HorizontalAlignment(Xaml::HorizontalAlignment value) { SetValue(HorizontalAlignmentProperty(), box_value(value)); }
    Xaml::VerticalAlignment VerticalAlignment() const { return GetValueAs<Xaml::VerticalAlignment>(VerticalAlignmentProperty()); }
    void VerticalAlignment(Xaml::VerticalAlignment value) { SetValue(VerticalAlignmentProperty(), box_value(value)); }
    std::string Name() const { return GetValueAs<std::string>(NameProperty()); }
    void Name(const std::string& value) { SetValue(NameProperty(), box_value(value)); }
    IInspectable Tag() const { return GetValue(TagProperty()); }
    // Any boxed value may be kept here; this class stores it and does not read it.
    void Tag(IInspectable value) { SetValue(TagProperty(), std::move(value)); }
    // Inherited: the nearest ancestor's when this element has none of its own.
    IInspectable DataContext() const;
    // Setting a value stops the inheritance from the ancestors for this element and for the
    // descendants that look through it.
    void DataContext(IInspectable value) { SetValue(DataContextProperty(), std::move(value)); }
    std::shared_ptr<Xaml::Style> Style() const { return unbox_value<std::shared_ptr<Xaml::Style>>(GetValue(StyleProperty())); }
    // Replacing the style takes back the values of the old one and sets those of the new one, by
    // way of OnPropertyChanged.
    void Style(std::shared_ptr<Xaml::Style> value) { SetValue(StyleProperty(), IInspectable(std::move(value))); }

    // Comes from RenderSize, not from the Width property, which is NaN while no size was asked
    // for.
    double ActualWidth() const { return RenderSize().Width; }
    double ActualHeight() const { return RenderSize().Height; }
    // The element that holds this one, or null.
    FrameworkElement* Parent() const;

    // Not const, since the dictionary is made on the first call. The reference is to the member
    // itself, so it shows another dictionary after the setter is used; copy the shared_ptr to hold
    // on to one.
    const std::shared_ptr<ResourceDictionary>& Resources();
    void Resources(std::shared_ptr<ResourceDictionary> value) { _resources = std::move(value); }

    // The element of that name in this element's name scope, or null.
    IInspectable FindName(std::string_view name);
    // Names inside a page, a user control or a template's content are a scope of their own.
    void IsNameScope(bool value) { _isNameScope = value; }
    bool IsNameScope() const { return _isNameScope; }

    // Keep the token, as it is what removes the handler later. The element owns its handlers, so
    // one that captures a shared_ptr to the same element keeps it alive until removed.
    event_token Loading(LoadingEventHandler handler) { return _loading.Add(std::move(handler)); }
    void Loading(event_token token) { _loading.Remove(token); }
    event_token Loaded(RoutedEventHandler handler) { return _loaded.Add(std::move(handler)); }
    void Loaded(event_token token) { _loaded.Remove(token); }
    event_token Unloaded(RoutedEventHandler handler) { return _unloaded.Add(std::move(handler)); }
    void Unloaded(event_token token) { _unloaded.Remove(token); }
    event_token SizeChanged(SizeChangedEventHandler handler) { return _sizeChanged.Add(std::move(handler)); }
    void SizeChanged(event_token token) { _sizeChanged.Remove(token); }

    // True from just before the Loaded handlers run until just before the Unloaded handlers do.
    bool IsLoaded() const { return _isLoaded; }

    FrameworkElement() = default;

protected:
    // Sizes without the margin; the defaults are those of UIElement.
    virtual Size MeasureOverride(Size availableSize);
    // Returns the size really used, which ArrangeCore then aligns in the slot. Content is placed
    // relative to this element's own corner.
    virtual Size ArrangeOverride(Size finalSize);

    // Final, so that margins, explicit sizes and limits hold for every subclass; custom layout
    // goes into the Override methods.
    Size MeasureCore(Size availableSize) final;
    Size ArrangeCore(Rect finalRect) final;
    void OnRenderSizeChanged(Size previousSize, Size newSize) override;
    // Overrides should call this version, or styles and size properties stop having an effect.
    void OnPropertyChanged(const DependencyPropertyChangedEventArgs& e) override;
    void OnLive() override;
    void OnNotLive() override;

private:
    // Gives the LayoutManager access to the private Raise methods, the counterparts of the load,
    // unload and size changes queued with it.
    friend class LayoutManager;
    void RaiseLoading();
    void RaiseLoaded();
    void RaiseUnloaded();
    void RaiseSizeChanged(Size previousSize, Size newSize);
    void ApplyStyle(const Xaml::Style* oldStyle, const Xaml::Style* newStyle);

    // Null until Resources() is first called.
    std::shared_ptr<ResourceDictionary> _resources;
    Mvvm::Event<const IInspectable&, const IInspectable&> _loading;
    Mvvm::Event<const IInspectable&, RoutedEventArgs&> _loaded;
    Mvvm::Event<const IInspectable&, RoutedEventArgs&> _unloaded;
    Mvvm::Event<const IInspectable&, SizeChangedEventArgs&> _sizeChanged;
    // Marks the border that FindName does not cross, neither upwards nor into a nested scope's
    // content.
    bool _isNameScope = false;
    bool _isLoaded = false;
};

}  // namespace Platform::Xaml
