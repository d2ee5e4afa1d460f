/*
 * Packs a transform into its fixed message layout and prints the packed form. The position is cut
 * to hundredths and clamped by its own type, while the two axes stay full floats.
 */
#include "maths/compressedtransform3d.hpp"

#include <cstddef>
#include <ostream>
#include <type_traits>

#include "maths/transform3d.hpp"

// The checks run at compile time, so no call is needed. They sit in a member because offsetof
// needs access to the private fields.
void MexCompressedTransform3d::checkLayout()
{
    // Messages carry these 32 bytes as they stand.
    static_assert(std::is_standard_layout_v<MexCompressedTransform3d>);
    static_assert(sizeof(MexCompressedTransform3d) == 32);
    static_assert(offsetof(MexCompressedTransform3d, position_) == 0);
    static_assert(offsetof(MexCompressedTransform3d, padding_) == 6);
    static_assert(offsetof(MexCompressedTransform3d, xAxis_) == 8);
    static_assert(offsetof(MexCompressedTransform3d, yAxis_) == 20);
}

MexCompressedTransform3d::MexCompressedTransform3d(const MexTransform3d& t) : position_(t.position())
{
    for (int i = 0; i < 3; ++i)
    {
        xAxis_[i] = t.element(0, i);
        yAxis_[i] = t.element(1, i);
    }
}

std::ostream& operator<<(std::ostream& o, const MexCompressedTransform3d& t)
{
    return o << t.position() << t.xAxis() << t.yAxis();
}
