#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/xaml/DependencyObject.h"

namespace Platform::Xaml::Data {
class IValueConverter;
}

namespace Platform::Xaml::Markup {

// Markup that cannot be read or does not fit the types it names; the message gives the line.
class XamlParseException : public Exception {
public:
    using Exception::Exception;
};

// What a page's markup calls to connect an event of an element to one of the page's handlers.
class IComponentConnector {
public:
    virtual ~IComponentConnector() = default;
    virtual void Connect(std::string_view eventName, std::string_view handlerName,
                         const std::shared_ptr<DependencyObject>& target) = 0;
};

enum class BindingMode { OneTime, OneWay, TwoWay };

// The {x:Bind} bindings of one loaded component. They take their values at the component's first Loading,
// in markup order; then a notification naming a bound property applies that binding again, one with an
// empty name applies every one-way and two-way binding, and one-time bindings are never applied again.
// Two-way bindings write the target's changes back to the source once the values were taken, while the
// component exists.
class ComponentBindings : public std::enable_shared_from_this<ComponentBindings> {
public:
    struct Binding {
        std::weak_ptr<DependencyObject> target;
        const DependencyProperty* property;
        std::vector<std::string> path;
        BindingMode mode = BindingMode::OneTime;
        std::string converterKey;
        IInspectable converterParameter;
        IInspectable absentValue;  // null: the property's default
        bool hasAbsentValue = false;
    };

    explicit ComponentBindings(std::weak_ptr<DependencyObject> root) : _root(std::move(root)) {}
    ~ComponentBindings();

    void Add(Binding binding) { _bindings.push_back(std::move(binding)); }
    std::size_t Count() const { return _bindings.size(); }
    bool IsInitialized() const { return _initialized; }

    // Takes every value and starts following the sources; only the first call does anything.
    void Initialize();
    // Applies every binding again, one-time ones included (the page's Bindings.Update()).
    void Update();
    // Applies the bindings of one source property, or all following ones for an empty name.
    void Refresh(const void* source, const std::string& propertyName);

    // Applies one-time bindings from a data context (template bindings).
    void ApplyFrom(const IInspectable& dataContext);

private:
    friend class XamlLoader;
    void Apply(Binding& binding, const IInspectable& start);
    IInspectable ResolveOwner(const Binding& binding, const IInspectable& start) const;
    void Follow(const IInspectable& owner);
    void HookWriteBack(std::size_t index);
    std::shared_ptr<Data::IValueConverter> FindConverter(const std::string& key) const;
    void WriteBack(std::size_t index);

    std::weak_ptr<DependencyObject> _root;
    std::vector<Binding> _bindings;
    std::vector<const void*> _owners;  // each binding's source owner, as followed
    std::vector<std::pair<const void*, std::function<void()>>> _subscriptions;
    bool _initialized = false;
};

class XamlReader {
public:
    // Builds the object tree the markup describes. XamlParseException for bad markup.
    static IInspectable Load(std::string_view xaml);
    // Fills an existing component (a page or user control written with x:Class) from its markup and returns
    // its bindings, hooked to the component's Loading.
    static std::shared_ptr<ComponentBindings> LoadComponent(const std::shared_ptr<DependencyObject>& component,
                                                            std::string_view xaml);
};

// Markup that ships with the program, by its "ms-appx:///" address: registered texts first, then files
// under the application's folder (the executable's folder unless set).
class AppPackage {
public:
    static void RegisterText(const std::string& uri, std::string text);
    static void Folder(std::string folder);
    // FileNotFoundException for an address that names nothing shipped.
    static std::string ReadText(std::string_view uri);
};

}  // namespace Platform::Xaml::Markup
