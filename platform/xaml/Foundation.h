/*
 * Holds the plain geometry values that layout, input positions and transforms pass around by
 * value, with the alignment and visibility choices next to them. The structs start at zero and
 * compare field by field with exact double equality, so a value with a NaN field is unequal even
 * to itself.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace Platform::Xaml {

struct Point {
    double X = 0;
    double Y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    double Width = 0;
    double Height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// Right and Bottom are computed from position and size: X 10 with Width 30 gives Right 40.
struct Rect {
    double X = 0;
    double Y = 0;
    double Width = 0;
    double Height = 0;
    double Left() const { return X; }
    double Top() const { return Y; }
    double Right() const { return X + Width; }
    double Bottom() const { return Y + Height; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

struct Thickness {
    double Left = 0;
    double Top = 0;
    double Right = 0;
    double Bottom = 0;
    friend bool operator==(const Thickness&, const Thickness&) = default;
};

inline constexpr double Infinity = std::numeric_limits<double>::infinity();

enum class Visibility { Visible = 0, Collapsed = 1 };
enum class HorizontalAlignment { Left = 0, Center = 1, Right = 2, Stretch = 3 };
enum class VerticalAlignment { Top = 0, Center = 1, Bottom = 2, Stretch = 3 };

// A translation from one element's coordinates to another's; the layer has no scale or rotation.
class GeneralTransform {
public:
    GeneralTransform() = default;
    explicit GeneralTransform(Point offset) : _offset(offset) {}
    Point TransformPoint(Point point) const { return {point.X + _offset.X, point.Y + _offset.Y}; }
    Rect TransformBounds(Rect rect) const { return {rect.X + _offset.X, rect.Y + _offset.Y, rect.Width, rect.Height}; }
    // Undoes the translation: an offset of {10, 5} takes {1, 1} to {11, 6}, and the inverse takes
    // {11, 6} back to {1, 1}.
    GeneralTransform Inverse() const { return GeneralTransform({-_offset.X, -_offset.Y}); }

private:
    Point _offset;
};

}  // namespace Platform::Xaml
