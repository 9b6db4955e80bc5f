#include "platform/xaml/Style.h"

namespace Platform::Xaml {

std::vector<std::shared_ptr<Setter>> Style::AllSetters() const {
    std::vector<std::shared_ptr<Setter>> all;
    if (_basedOn) all = _basedOn->AllSetters();
    all.insert(all.end(), _setters.begin(), _setters.end());
    return all;
}

}  // namespace Platform::Xaml
