#pragma once

// The service double for the media tests: one per test program, reached under its real host name through
// the process's transport settings, the way the application reaches it.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "platform/async/Dispatcher.h"
#include "platform/net/NetworkSettings.h"
#include "platform/net/Uri.h"
#include "servicedouble/LiveStream.h"
#include "servicedouble/RoomPage.h"
#include "servicedouble/Server.h"

namespace MediaTest {

inline ServiceDouble::Server& Double() {
    static ServiceDouble::Server* server = [] {
        auto* s = new ServiceDouble::Server();  // lives for the whole program; mpv may still be connected
        s->Start();
        return s;
    }();
    return *server;
}

// Pumps the UI dispatcher until done() holds; false on time-out.
inline bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    auto& ui = Platform::Async::Dispatcher::UI();
    ui.BindToCurrentThread();
    return ui.RunUntil(done, timeout);
}

// Pumps the UI dispatcher for a while, whatever happens.
inline void PumpFor(std::chrono::milliseconds duration) {
    PumpUntil([] { return false; }, duration);
}

class StreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::Async::Dispatcher::UI().BindToCurrentThread();
        Platform::Net::NetworkSettings::CaFile(server.CaFilePath());
        Platform::Net::NetworkSettings::ConnectTo({server.HttpsConnectTo(), server.HttpConnectTo()});
        server.ResetControls();
        server.ClearRequests();
    }
    void TearDown() override { server.ResetControls(); }

    static const ServiceDouble::Room& Room(std::size_t index = 0) {
        return Double().Data().Rooms(ServiceDouble::Listing::Showbiz).at(index);
    }
    // Where the room's page says its stream is: "http://quillora.test/hls/<veyl_id>/index.m3u8".
    static Platform::Net::Uri StreamUri(std::size_t room = 0) {
        return Platform::Net::Uri(ServiceDouble::StreamAddress(Room(room)));
    }
    // A path of the room's stream folder on the double.
    static std::string StreamPath(std::string_view name, std::size_t room = 0) {
        return "/hls/" + *Room(room).veyl_id + "/" + std::string(name);
    }

    std::size_t SegmentRequests() const {
        std::size_t count = 0;
        for (const auto& request : server.Requests()) count += request.path.ends_with(".ts") ? 1 : 0;
        return count;
    }

    ServiceDouble::Server& server = Double();
};

}  // namespace MediaTest
