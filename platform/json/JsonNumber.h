#pragma once

#include <cstddef>
#include <string_view>

// Number literals as JSON writes them: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
namespace Platform::Json::Detail {

// The end of the number literal that starts at pos, or npos when none starts there.
std::size_t ScanNumber(std::string_view text, std::size_t pos) noexcept;

// The nearest double to a valid literal; beyond the double range it is an infinity, below it zero.
double NumberValue(std::string_view literal) noexcept;

}  // namespace Platform::Json::Detail
