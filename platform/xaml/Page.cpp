/*
 * Moves a frame from page to page and keeps some of the pages it leaves for reuse. Navigate and
 * GoBack both go through Show, which takes a page from the cache or makes one, takes leave of the
 * old page, then installs and announces the new one. The back stack changes only after Show
 * returns true, so a handled failure to find or make a page leaves it as it was.
 */
#include "platform/xaml/Page.h"

#include "platform/xaml/MarkupRegistration.h"

namespace Platform::Xaml::Controls {

// The function-local static is built on first use, so page types can be registered from static
// initialisers in other source files.
std::vector<Frame::PageFactory>& Frame::PageFactories() {
    static std::vector<PageFactory> factories;
    return factories;
}

void Frame::CacheSize(std::int32_t value) {
    if (value < 0) throw ArgumentOutOfRangeException("value", "The cache size cannot be negative.");
    _cacheSize = value;
    TrimCache();
}

std::shared_ptr<Page> Frame::TakeCached(std::type_index type) {
    for (auto it = _cache.begin(); it != _cache.end(); ++it) {
        if (it->type == type) {
            auto page = std::move(it->page);
            // The entry goes out with its page, so the page on show does not count against the
            // cache size.
            _cache.erase(it);
            return page;
        }
    }
    return nullptr;
}

void Frame::Keep(std::type_index type, std::shared_ptr<Page> page) {
    if (page->NavigationCacheMode() == Controls::NavigationCacheMode::Disabled) return;
    _cache.push_back({type, std::move(page)});
    TrimCache();
}

void Frame::TrimCache() {
    std::int32_t enabled = 0;
    for (const auto& cached : _cache) enabled += cached.page->NavigationCacheMode() == Controls::NavigationCacheMode::Enabled;
    // With a size of 2 and Enabled pages A, B and C in that order, enabled starts at 3, so A goes
    // and the loop stops at 2. Required pages are stepped over.
    for (auto it = _cache.begin(); enabled > _cacheSize && it != _cache.end();) {
        if (it->page->NavigationCacheMode() == Controls::NavigationCacheMode::Enabled) {
            it = _cache.erase(it);
            --enabled;
        } else {
            ++it;
        }
    }
}

bool Frame::Show(std::type_index type, const IInspectable& parameter, NavigationMode mode) {
    std::shared_ptr<Page> page = TakeCached(type);
    try {
        const auto& factories = PageFactories();
        for (auto it = factories.rbegin(); !page && it != factories.rend(); ++it) {
            if (it->type == type) page = it->create();  // the latest registration wins
        }
        if (!page) throw ArgumentException("The page type is not known to the frame.", "sourcePageType");
    } catch (...) {
        NavigationFailedEventArgs failed(type, std::current_exception());
        _navigationFailed(AsInspectable(), failed);
        if (!failed.Handled()) throw;
        return false;
    }
    if (const auto old = Content().try_as<Page>()) {
        NavigationEventArgs from(parameter, mode, type, IInspectable(page));
        old->OnNavigatedFrom(from);
        // Cleared before the new page gets its frame, so a factory that returns the page already
        // shown still ends with _frame set.
        old->_frame = nullptr;
        // Read now: a page may change its mind up to its departure.
        if (old != page) Keep(_currentType, old);
    }
    page->_frame = this;
    Content(IInspectable(page));
    _currentType = type;
    _currentParameter = parameter;
    NavigationEventArgs to(parameter, mode, type, IInspectable(page));
    page->OnNavigatedTo(to);
    _navigated(AsInspectable(), to);
    return true;
}

bool Frame::Navigate(std::type_index sourcePageType, IInspectable parameter) {
    const bool hadPage = !Content().IsNull();
    // Copied before Show, which overwrites the current type and parameter.
    const Entry previous{_currentType, _currentParameter};
    if (!Show(sourcePageType, parameter, NavigationMode::New)) return false;
    if (hadPage) _backStack.push_back(previous);
    return true;
}

void Frame::GoBack() {
    if (_backStack.empty()) throw InvalidOperationException("There is no page to go back to.");
    const Entry entry = _backStack.back();
    if (Show(entry.type, entry.parameter, NavigationMode::Back)) _backStack.pop_back();
}

}  // namespace Platform::Xaml::Controls

namespace Platform::Xaml::Markup {

using namespace Controls;

void RegisterPageMarkup() { RegisterType<Page, UserControl>("Page", "Content"); }

}  // namespace Platform::Xaml::Markup
