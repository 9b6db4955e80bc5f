/*
 * Gives each view model test a fresh start against a shared service double and the means to watch
 * the result. A test calls Create, then Record if it wants notifications, runs Settle to let
 * pending work finish, and then reads the names or RequestsTo.
 */
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/viewmodels/MainViewModel.h"
#include "platform/async/Dispatcher.h"
#include "platform/mvvm/INotifyPropertyChanged.h"
#include "servicedouble/Server.h"
#include "tests/support/AppDouble.h"

namespace ViewModelTests {

using TestSupport::Double;

class ServiceFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::Async::Dispatcher::UI().BindToCurrentThread();
        TestSupport::UseDouble(Double());
        Double().ResetControls();
        Double().ClearRequests();
    }

    void TearDown() override {
        // Loads still in flight touch the view model when they end, so it goes only once they have.
        Settle();
        vm.reset();
        Double().ResetControls();
    }

    // A timeout after 30 seconds returns only from this function, so the caller runs on with the
    // failure recorded.
    static void Settle() { ASSERT_TRUE(Platform::Async::Dispatcher::UI().RunUntilIdle(std::chrono::seconds(30))); }

    Quillora::ViewModels::MainViewModel& Create() {
        // A second call destroys the previous model, so Settle first and drop old references.
        vm = std::make_unique<Quillora::ViewModels::MainViewModel>();
        return *vm;
    }

    // The names notified from now on.
    std::shared_ptr<std::vector<std::string>> Record() {
        // Create must have run first. The handler holds a share of the list, so it can go on
        // adding names after Record returns.
        auto names = std::make_shared<std::vector<std::string>>();
        vm->PropertyChanged([names](Platform::Mvvm::INotifyPropertyChanged&, const Platform::Mvvm::PropertyChangedEventArgs& e) {
            names->push_back(e.PropertyName());
        });
        return names;
    }

    static std::vector<ServiceDouble::RecordedRequest> RequestsTo(std::string_view path) {
        std::vector<ServiceDouble::RecordedRequest> found;
        for (auto& request : Double().Requests()) {
            if (request.path == path) found.push_back(std::move(request));
        }
        return found;
    }

    std::unique_ptr<Quillora::ViewModels::MainViewModel> vm;
};

}  // namespace ViewModelTests
