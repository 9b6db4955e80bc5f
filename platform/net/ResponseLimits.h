#pragma once

#include <cstdint>

namespace Platform::Net {

// How many body bytes a transfer keeps before it is aborted, sized for what each kind of reply holds.
inline constexpr std::uint64_t MiB = 1024 * 1024;
inline constexpr std::uint64_t DefaultResponseLimit = 16 * MiB;  // service replies and room pages
inline constexpr std::uint64_t PlaylistResponseLimit = 4 * MiB;
inline constexpr std::uint64_t PictureResponseLimit = 16 * MiB;

}  // namespace Platform::Net
