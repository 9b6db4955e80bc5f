/*
 * Shows a message through the presenter installed for the whole process, or prints it to standard
 * error and returns a finished task.
 */
#include "platform/system/MessageDialog.h"

#include <cstdio>
#include <mutex>

namespace Platform::UI::Popups {

namespace {

std::mutex presenterMutex;
MessageDialog::Presenter presenter;

}  // namespace

Async::Task<void> MessageDialog::ShowAsync() const {
    // The presenter is copied and called outside the lock, so it may itself call SetPresenter or
    // show another dialog without a deadlock.
    Presenter current;
    {
        std::lock_guard lock(presenterMutex);
        current = presenter;
    }
    if (current) return current(*this);
    if (!_title.empty()) std::fprintf(stderr, "%s\n", _title.c_str());
    std::fprintf(stderr, "%s\n", _content.c_str());
    return Async::CompletedTask();
}

void MessageDialog::SetPresenter(Presenter value) {
    std::lock_guard lock(presenterMutex);
    presenter = std::move(value);
}

}  // namespace Platform::UI::Popups
