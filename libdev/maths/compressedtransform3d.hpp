#pragma once
// The network form of a transform, 32 bytes: the compressed position, two zero bytes, the x axis
// and the y axis as three floats each. The z axis is not carried.

#include <cstdint>
#include <iosfwd>

#include "maths/compressedpoint3d.hpp"
#include "maths/vec3.hpp"

class MexTransform3d;

class MexCompressedTransform3d
{
public:
    MexCompressedTransform3d() = default;
    explicit MexCompressedTransform3d(const MexTransform3d& t);

    const MexCompressedPoint3d& position() const { return position_; }
    MexVec3 xAxis() const { return MexVec3(xAxis_[0], xAxis_[1], xAxis_[2]); }
    MexVec3 yAxis() const { return MexVec3(yAxis_[0], yAxis_[1], yAxis_[2]); }

private:
    static void checkLayout();

    MexCompressedPoint3d position_;
    std::uint16_t padding_ = 0;
    float xAxis_[3] = {0.0f, 0.0f, 0.0f};
    float yAxis_[3] = {0.0f, 0.0f, 0.0f};
};

std::ostream& operator<<(std::ostream& o, const MexCompressedTransform3d& t);
