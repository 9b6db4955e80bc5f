#pragma once

#include <cstdint>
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

// Whether the frame keeps a page once it is left: Disabled makes a new page for every visit; Enabled keeps it
// while the frame's cache of such pages has room; Required keeps it always, outside that count.
enum class NavigationCacheMode { Disabled = 0, Required = 1, Enabled = 2 };

class NavigationEventArgs {
public:
    NavigationEventArgs(IInspectable parameter, Controls::NavigationMode mode, std::type_index sourcePageType,
                        IInspectable content)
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
    // Read by the frame when the page is left.
    Controls::NavigationCacheMode NavigationCacheMode() const { return _navigationCacheMode; }
    void NavigationCacheMode(Controls::NavigationCacheMode value) { _navigationCacheMode = value; }

protected:
    friend class Controls::Frame;
    virtual void OnNavigatedTo(NavigationEventArgs&) {}
    virtual void OnNavigatedFrom(NavigationEventArgs&) {}

private:
    Controls::Frame* _frame = nullptr;
    Controls::NavigationCacheMode _navigationCacheMode = Controls::NavigationCacheMode::Disabled;
};

using NavigationFailedEventHandler = std::function<void(const IInspectable& sender, NavigationFailedEventArgs& e)>;
using NavigatedEventHandler = std::function<void(const IInspectable& sender, NavigationEventArgs& e)>;

// Shows one page at a time, made from the page types registered with it, or taken from its cache of pages
// that asked to be kept (one per page type, for any later navigation to that type).
class Frame : public ContentControl {
public:
    Frame() = default;

    template <class TPage>
    static void RegisterPageType() {
        PageFactories().push_back(
            {std::type_index(typeid(TPage)), [] { return std::static_pointer_cast<Page>(std::make_shared<TPage>()); }});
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
    // How many pages of NavigationCacheMode Enabled are kept; the least recently shown go first. Default 10.
    std::int32_t CacheSize() const { return _cacheSize; }
    void CacheSize(std::int32_t value);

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
    struct CachedPage {
        std::type_index type;
        std::shared_ptr<Page> page;
    };
    static std::vector<PageFactory>& PageFactories();
    bool Show(std::type_index type, const IInspectable& parameter, NavigationMode mode);
    std::shared_ptr<Page> TakeCached(std::type_index type);
    void Keep(std::type_index type, std::shared_ptr<Page> page);
    void TrimCache();

    std::vector<Entry> _backStack;
    std::vector<CachedPage> _cache;  // least recently shown first
    std::int32_t _cacheSize = 10;
    std::type_index _currentType = typeid(void);
    IInspectable _currentParameter;
    Mvvm::Event<const IInspectable&, NavigationFailedEventArgs&> _navigationFailed;
    Mvvm::Event<const IInspectable&, NavigationEventArgs&> _navigated;
};

}  // namespace Platform::Xaml::Controls
