#pragma once

#include <cstdint>

namespace Halvo::Utils::UWP::Data {

class Maths {
public:
    Maths() = delete;

    // min when x <= min, else max when x >= max, else x. Comparisons with NaN are false, so a NaN x comes back
    // unchanged and a NaN bound never applies; with min above max, x up to min gives min and any other x max.
    static double Clamp(double x, double min, double max);
    static std::int32_t Clamp(std::int32_t x, std::int32_t min, std::int32_t max);
    static float Clamp(float x, float min, float max);

    // x rounded to one (ToF1) or two (ToF2) decimals through its fixed-point text in the current culture.
    static float ToF1(float x);
    static float ToF1(double x);
    static float ToF2(float x);
    static float ToF2(double x);
};

}  // namespace Halvo::Utils::UWP::Data
