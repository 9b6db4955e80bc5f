#pragma once

#include <functional>
#include <string>

#include "platform/async/Task.h"

namespace Platform::UI::Popups {

// A message for the user. Without a presenter (a window installs one) the message goes to standard error and
// counts as dismissed at once.
class MessageDialog {
public:
    explicit MessageDialog(std::string content, std::string title = {})
        : _content(std::move(content)), _title(std::move(title)) {}

    const std::string& Content() const { return _content; }
    const std::string& Title() const { return _title; }

    // Ends when the user has dismissed the dialog.
    Async::Task<void> ShowAsync() const;

    using Presenter = std::function<Async::Task<void>(const MessageDialog&)>;
    // Null goes back to standard error.
    static void SetPresenter(Presenter presenter);

private:
    std::string _content;
    std::string _title;
};

}  // namespace Platform::UI::Popups
