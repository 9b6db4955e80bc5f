#pragma once

// The service double with the program's configuration and main view model on it, its start-up loads done.
#include <chrono>
#include <memory>
#include <string>

#include "app/common/Configuration.h"
#include "app/viewmodels/MainViewModel.h"
#include "bench/support/ServiceDouble.h"

namespace Bench {

struct ViewModelSetting : DoubleSetting {
    std::unique_ptr<Quillora::ViewModels::MainViewModel> viewModel;

    explicit ViewModelSetting(Segments segments) : DoubleSetting(segments) {
        Quillora::Common::Configuration config;
        config.ServiceHost = std::string(ServiceDouble::HostName);
        config.CaFile = server.CaFilePath();
        config.ConnectTo = ConnectTo();
        Quillora::Common::Configuration::SetCurrent(config);
        viewModel = std::make_unique<Quillora::ViewModels::MainViewModel>();
        // Its start-up loads are not part of a room's opening.
        Platform::Async::Dispatcher::UI().RunUntilIdle(std::chrono::seconds(30));
    }
};

}  // namespace Bench
