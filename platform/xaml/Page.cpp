#include "platform/xaml/Page.h"

namespace Platform::Xaml::Controls {

std::vector<Frame::PageFactory>& Frame::PageFactories() {
    static std::vector<PageFactory> factories;
    return factories;
}

bool Frame::Show(std::type_index type, const IInspectable& parameter, NavigationMode mode) {
    std::shared_ptr<Page> page;
    try {
        for (const auto& factory : PageFactories()) {
            if (factory.type == type) page = factory.create();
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
        old->_frame = nullptr;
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
