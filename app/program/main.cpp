// The quillora program: the application against the configured service, in a window on the desktop; with
// --headless it runs without one, in a window of the default size where layout and virtualisation work as they
// do on screen.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <pthread.h>

#include "app/Program.h"
#include "app/common/Configuration.h"
#include "platform/async/Dispatcher.h"
#include "platform/net/TransferEngine.h"
#include "platform/services/AnalyticsManager.h"
#include "platform/window/WindowBackend.h"
#include "platform/xaml/Window.h"

int main(int argc, char** argv) {
    // Blocked before any thread starts, so that every thread inherits the mask and only sigwait takes them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    // The window switch is the program's own; the configuration never sees it.
    bool headless = false;
    std::vector<char*> kept;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && std::string(argv[i]) == "--headless") {
            headless = true;
        } else {
            kept.push_back(argv[i]);
        }
    }
    int keptCount = static_cast<int>(kept.size());
    kept.push_back(nullptr);
    // Every argument is an option of the configuration: anything else would be run past and show nothing.
    std::vector<std::string> args;
    try {
        auto configuration = Quillora::Common::Configuration::Load(keptCount, kept.data());
        configuration.RequireServiceHost();
        Quillora::Common::Configuration::SetCurrent(std::move(configuration));
    } catch (const std::exception& e) {
        std::string message = e.what();
        for (char& c : message) {
            if (c == '\n' || c == '\r') c = ' ';  // a value may carry a line break; the message stays one line
        }
        std::cerr << "quillora: " << message << "\n";
        return EXIT_FAILURE;
    }
    if (!headless && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) {
        std::cerr << "quillora: no display to open the window on; run it under xvfb-run, or with --headless\n";
        return EXIT_FAILURE;
    }
    if (const auto& endpoint = Quillora::Common::Configuration::Current().CollectEndpoint; !endpoint.empty()) {
        Platform::Analytics::AnalyticsManager::Current().CollectEndpoint(endpoint);
    }

    auto& ui = Platform::Async::Dispatcher::UI();
    ui.BindToCurrentThread();
    if (!headless) {
        Platform::Windowing::WindowBackend window(keptCount, kept.data());
        std::thread([&window, signals] {
            int received = 0;
            sigwait(&signals, &received);
            window.RequestQuit();
        }).detach();
        // The transfer thread starts now and loads the network library while the window starts; the first request
        // waits for it. Not sooner: Qt's own start loads plug-ins, and while the dynamic loader maps a library, a
        // thread being started waits for it.
        Platform::Net::TransferEngine::Instance();
        ui.Post([args] { Quillora::Program::Main(args); });
        window.Show();
        window.Exec();
        std::fflush(nullptr);
        std::_Exit(EXIT_SUCCESS);
    }
    bool stopping = false;
    std::thread([&ui, &stopping, signals] {
        int received = 0;
        sigwait(&signals, &received);
        ui.Post([&stopping] { stopping = true; });
    }).detach();

    Platform::Net::TransferEngine::Instance();
    Platform::Xaml::Window::Current().SetSize({1280, 720});
    ui.Post([args] { Quillora::Program::Main(args); });
    // Sleeps until work is posted; the signal thread's post ends it.
    ui.RunUntil([&stopping] { return stopping; });
    // Leaves without destroying the statics, which the transfer and analytics threads may still be using.
    std::fflush(nullptr);
    std::_Exit(EXIT_SUCCESS);
}
