/*
 * Looks at one character only: 204 passes, 404 and -1 fail.
 */
#include "utility/network/CommonRespMsg.h"

namespace Halvo::API {

bool CommonRespMsg::IsRequestSuccessful() const { return std::to_string(_responseCode).front() == '2'; }

}  // namespace Halvo::API
