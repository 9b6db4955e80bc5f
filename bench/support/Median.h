#pragma once

#include <algorithm>
#include <vector>

namespace Bench {

// The middle of the figures, the mean of the middle two for an even count; 0 for none.
inline double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace Bench
