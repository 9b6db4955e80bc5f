/*
 * A picture's address as a shared object; the text is fixed at construction and kept exactly as
 * given.
 */
#pragma once

#include <string>

#include "platform/xaml/DependencyObject.h"

namespace Platform::Xaml::Media {

class ImageSource : public DependencyObject {
public:
    explicit ImageSource(std::string uriSource = {}) : _uriSource(std::move(uriSource)) {}
    const std::string& UriSource() const { return _uriSource; }

private:
    std::string _uriSource;
};

}  // namespace Platform::Xaml::Media
