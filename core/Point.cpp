/*
 * Compares a Point with a type-erased value and gives its text form.
 */
#include "core/Point.h"

bool Point::Equals(const std::any& obj) const {
    const Point* other = std::any_cast<Point>(&obj);
    return other != nullptr && *this == *other;
}

std::string Point::ToString() const {
    return "{X=" + std::to_string(X) + ",Y=" + std::to_string(Y) + "}";
}
