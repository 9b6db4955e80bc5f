#include "utility/data/Maths.h"

#include "platform/globalization/NumberFormatInfo.h"

namespace Halvo::Utils::UWP::Data {

namespace {

template <class N>
N ClampNumber(N x, N min, N max) {
    if (x <= min) return min;
    if (x >= max) return max;
    return x;
}

float Round(double x, int decimals) {
    using namespace Platform::Globalization;
    // Both texts in the same culture, read once, so that a locale change in between cannot mix them.
    const NumberFormatInfo culture = NumberFormatInfo::CurrentInfo();
    return ParseSingle(FormatFixed(x, decimals, culture), culture);
}

}  // namespace

double Maths::Clamp(double x, double min, double max) { return ClampNumber(x, min, max); }
std::int32_t Maths::Clamp(std::int32_t x, std::int32_t min, std::int32_t max) { return ClampNumber(x, min, max); }
float Maths::Clamp(float x, float min, float max) { return ClampNumber(x, min, max); }

float Maths::ToF1(float x) { return Round(x, 1); }
float Maths::ToF1(double x) { return Round(x, 1); }
float Maths::ToF2(float x) { return Round(x, 2); }
float Maths::ToF2(double x) { return Round(x, 2); }

}  // namespace Halvo::Utils::UWP::Data
