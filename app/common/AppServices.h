#pragma once

#include <string>

#include "platform/async/Task.h"
#include "platform/json/JsonSerializer.h"
#include "platform/net/HttpClient.h"

namespace Quillora::Common {

// The application's one HTTP client and the few operations that talk to the service. `resource` is a path
// relative to Constants::Base_API() or a complete address. The operations catch nothing: callers wrap them.
class AppServices {
public:
    AppServices() = default;

    static Platform::Async::Task<std::string> GetStringAsync(std::string resource);
    static Platform::Async::Task<std::string> PostStringAsync(std::string resource, std::string body);

private:
    static Platform::Async::Task<void> GetAsync(std::string resource);

    template <class T>
    static Platform::Async::Task<T> GetAsync(std::string resource) {
        auto text = co_await GetStringAsync(std::move(resource));
        co_return Platform::Json::DeserializeObject<T>(text);
    }

    template <class T>
    static Platform::Async::Task<T> PostAsync(std::string resource, std::string body) {
        auto text = co_await PostStringAsync(std::move(resource), std::move(body));
        co_return Platform::Json::DeserializeObject<T>(text);
    }

    // Created with its default headers and base address at the first use and kept for the process.
    static Platform::Net::HttpClient& Client();
    static Platform::Async::Task<std::string> ReadText(Platform::Net::HttpClient::ResponseTask response);
};

}  // namespace Quillora::Common
