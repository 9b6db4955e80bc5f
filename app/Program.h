#pragma once

#include <string>
#include <vector>

#include "platform/xaml/Application.h"

namespace Quillora {

// The process entry: starts the XAML application with a callback that creates the App.
class Program {
public:
    static void Main(const std::vector<std::string>& args);

private:
    static Platform::Xaml::ApplicationInitializationCallback& Callback();
};

}  // namespace Quillora
