#include "app/common/AppServices.h"

#include "app/common/Constants.h"
#include "platform/net/HttpContent.h"

namespace Quillora::Common {

using Platform::Async::Task;
using namespace Platform::Net;

HttpClient& AppServices::Client() {
    // A failure here (no valid service host yet) leaves nothing behind; the next use tries again.
    static HttpClient& _client = []() -> HttpClient& {
        auto client = std::make_unique<HttpClient>();
        client->DefaultRequestHeaders().Accept().Add(MediaTypeWithQualityHeaderValue("application/json"));
        client->DefaultRequestHeaders().Add("X-Requested-With", "XMLHttpRequest");
        client->DefaultRequestHeaders().Add("User-Agent", Constants::UserAgent());
        client->BaseAddress(Uri(Constants::Base_API()));
        return *client.release();  // lives until the process ends, like the requests it may still have in flight
    }();
    return _client;
}

Task<std::string> AppServices::ReadText(HttpClient::ResponseTask responseTask) {
    auto response = co_await responseTask;
    response->EnsureSuccessStatusCode();  // an error status yields no text
    co_return co_await response->Content()->ReadAsStringAsync();
}

Task<std::string> AppServices::GetStringAsync(std::string resource) { co_return co_await ReadText(Client().GetAsync(resource)); }

Task<std::string> AppServices::PostStringAsync(std::string resource, std::string body) {
    auto content = std::make_shared<StringContent>(body, "utf-8", "application/x-www-form-urlencoded");
    co_return co_await ReadText(Client().PostAsync(resource, std::move(content)));
}

Task<void> AppServices::GetAsync(std::string resource) { co_await GetStringAsync(std::move(resource)); }

}  // namespace Quillora::Common
