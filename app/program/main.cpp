// The quillora program: the application against the configured service. Until a window backend exists it
// runs headless in a window of the default size, where layout and virtualisation work as they do on screen.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include <pthread.h>

#include "app/Program.h"
#include "app/common/Configuration.h"
#include "platform/async/Dispatcher.h"
#include "platform/services/AnalyticsManager.h"
#include "platform/xaml/Window.h"

int main(int argc, char** argv) {
    // Blocked before any thread starts, so that every thread inherits the mask and only sigwait takes them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    std::vector<std::string> args;
    try {
        Quillora::Common::Configuration::SetCurrent(Quillora::Common::Configuration::Load(argc, argv, &args));
    } catch (const std::exception& e) {
        std::cerr << "quillora: " << e.what() << "\n";
        return EXIT_FAILURE;
    }
    if (const auto& endpoint = Quillora::Common::Configuration::Current().CollectEndpoint; !endpoint.empty()) {
        Platform::Analytics::AnalyticsManager::Current().CollectEndpoint(endpoint);
    }

    auto& ui = Platform::Async::Dispatcher::UI();
    ui.BindToCurrentThread();
    bool stopping = false;
    std::thread([&ui, &stopping, signals] {
        int received = 0;
        sigwait(&signals, &received);
        ui.Post([&stopping] { stopping = true; });
    }).detach();

    Platform::Xaml::Window::Current().SetSize({1280, 720});
    ui.Post([args] { Quillora::Program::Main(args); });
    while (!stopping) ui.RunUntil([&stopping] { return stopping; }, std::chrono::hours(24));
    // Leaves without destroying the statics, which the transfer and analytics threads may still be using.
    std::fflush(nullptr);
    std::_Exit(EXIT_SUCCESS);
}
