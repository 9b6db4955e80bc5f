#pragma once

#include <memory>

#include "platform/async/Task.h"
#include "platform/xaml/ListViewBase.h"

namespace Halvo::Utils::UI {

class ListViewScrollExtension {
public:
    // Brings the item at the index to the start of the viewport with an animated move; an item without a
    // container is first scrolled into view and the move then starts two list sizes away, on the side
    // the list came from. Fails with an argument error for a list that is neither a list view nor a grid view,
    // and with an invalid-operation error when the item still has no container after that.
    static Platform::Async::Task<void> ScrollToIndex(std::shared_ptr<Platform::Xaml::Controls::ListViewBase> listViewBase,
                                                     int index);
};

}  // namespace Halvo::Utils::UI
