#pragma once

#include <string>

namespace Halvo::API {

// What one HTTP call of the senders came to.
class CommonRespMsg {
public:
    CommonRespMsg() = default;

    // -1 while no response was recorded.
    int ResponseCode() const { return _responseCode; }
    void ResponseCode(int value) { _responseCode = value; }
    const std::string& RequestErrorMsg() const { return _requestErrorMsg; }
    void RequestErrorMsg(std::string value) { _requestErrorMsg = std::move(value); }
    const std::string& JsonSrc() const { return _jsonSrc; }
    void JsonSrc(std::string value) { _jsonSrc = std::move(value); }

    // A text test, not a range test: true when the code's decimal text begins with "2", so 2 and 2000 pass too.
    bool IsRequestSuccessful() const;

private:
    int _responseCode = -1;
    std::string _requestErrorMsg;
    std::string _jsonSrc;
};

}  // namespace Halvo::API
