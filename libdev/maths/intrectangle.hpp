#pragma once
// A rectangle of whole units: x, y, width, height.

#include <cstdint>
#include <iosfwd>

class MexIntRectangle
{
public:
    MexIntRectangle() = default;
    MexIntRectangle(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height)
        : x_(x), y_(y), width_(width), height_(height)
    {
    }

    std::int32_t x() const { return x_; }
    std::int32_t y() const { return y_; }
    std::int32_t width() const { return width_; }
    std::int32_t height() const { return height_; }

    // Strict overlap.
    bool intersects(const MexIntRectangle& other) const;
    // Clips this rectangle to other; disjoint rectangles give a zero or negative size.
    void intersectWith(const MexIntRectangle& other);
    bool isEmpty() const { return width_ == 0 || height_ == 0; }

private:
    std::int32_t x_ = 0;
    std::int32_t y_ = 0;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
};

std::ostream& operator<<(std::ostream& o, const MexIntRectangle& r);
