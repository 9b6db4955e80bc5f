#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/mvvm/Event.h"
#include "platform/xaml/Control.h"

namespace Platform::Xaml::Controls {

class Frame;

enum class NavigationMode { New = 0, Back = 1, Forward = 2, Refresh = 3 };

class NavigationEventArgs {
public:
    NavigationEventArgs(IInspectable parameter, Controls::NavigationMode mode, std::type_index sourcePageType, IInspectable content)
        : _parameter(std::move(parameter)), _mode(mode), _sourcePageType(sourcePageType), _content(std::move(content)) {}
    const IInspectable& Parameter() const { return _parameter; }
    Controls::NavigationMode NavigationMode() const { return _mode; }
    std::type_index SourcePageType() const { return _sourcePageType; }
    const IInspectable& Content() const { return _content; }

private:
    IInspectable _parameter;
    Controls::NavigationMode _mode;
    std::type_index _sourcePageType;
    IInspectable _content;
};

class NavigationFailedEventArgs {
public:
    NavigationFailedEventArgs(std::type_index sourcePageType, std::exception_ptr exception)
        : _sourcePageType(sourcePageType), _exception(std::move(exception)) {}
    std::type_index SourcePageType() const { return _sourcePageType; }
    std::exception_ptr Exception() const { return _exception; }
    bool Handled() const { return _handled; }
    void Handled(bool value) { _handled = value; }

private:
    std::type_index _sourcePageType;
    std::exception_ptr _exception;
    bool _handled = false;
};

class Page : public UserControl {
public:
    Page() = default;
    // The frame that shows this page, or null.
    Controls::Frame* Frame() const { return _frame; }

protected:
    friend class Controls::Frame;
    virtual void OnNavigatedTo(NavigationEventArgs&) {}
    virtual void OnNavigatedFrom(NavigationEventArgs&) {}

private:
    Controls::Frame* _frame = nullptr;
};

using NavigationFailedEventHandler = std::function<void(const IInspectable& sender, NavigationFailedEventArgs& e)>;
using NavigatedEventHandler = std::function<void(const IInspectable& sender, NavigationEventArgs& e)>;

// Shows one page at a time, made fresh for each navigation from the page types registered with it.
class Frame : public ContentControl {
public:
    Frame() = default;

    template <class TPage>
    static void RegisterPageType() {
        PageFactories().push_back({std::type_index(typeid(TPage)), [] { return std::static_pointer_cast<Page>(std::make_shared<TPage>()); }});
    }
    // For a page that finishes its construction once it has an owner (its markup needs the page's owner).
    static void RegisterPageType(std::type_index sourcePageType, std::function<std::shared_ptr<Page>()> create) {
        PageFactories().push_back({sourcePageType, std::move(create)});
    }

    // False, and NavigationFailed raised, when the page cannot be made or its OnNavigatedTo fails; an
    // unhandled failure is then thrown again.
    bool Navigate(std::type_index sourcePageType, IInspectable parameter = nullptr);
    template <class TPage>
    bool Navigate(IInspectable parameter = nullptr) {
        return Navigate(std::type_index(typeid(TPage)), std::move(parameter));
    }
    bool CanGoBack() const { return !_backStack.empty(); }
    // InvalidOperationException when there is nothing to go back to.
    void GoBack();
    std::size_t BackStackDepth() const { return _backStack.size(); }
    std::type_index CurrentSourcePageType() const { return _currentType; }

    event_token NavigationFailed(NavigationFailedEventHandler handler) { return _navigationFailed.Add(std::move(handler)); }
    void NavigationFailed(event_token token) { _navigationFailed.Remove(token); }
    event_token Navigated(NavigatedEventHandler handler) { return _navigated.Add(std::move(handler)); }
    void Navigated(event_token token) { _navigated.Remove(token); }

private:
    struct Entry {
        std::type_index type;
        IInspectable parameter;
    };
    struct PageFactory {
        std::type_index type;
        std::function<std::shared_ptr<Page>()> create;
    };
    static std::vector<PageFactory>& PageFactories();
    bool Show(std::type_index type, const IInspectable& parameter, NavigationMode mode);

    std::vector<Entry> _backStack;
    std::type_index _currentType = typeid(void);
    IInspectable _currentParameter;
    Mvvm::Event<const IInspectable&, NavigationFailedEventArgs&> _navigationFailed;
    Mvvm::Event<const IInspectable&, NavigationEventArgs&> _navigated;
};

}  // namespace Platform::Xaml::Controls
