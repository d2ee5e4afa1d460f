#pragma once

// A flat textured triangle or quadrilateral that turns only about one axis to face the camera
// as far as that allows: beams, flames, blades of grass. Its local x runs along the axis, its
// local y across it, and its local z points from the axis towards the eye.

#include "render/facingpolygon.hpp"
#include "render/material.hpp"

#include "containers/vector.hpp"
#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "maths/vec3.hpp"

#include <iosfwd>

class MexAlignedBox3d;
class PerIstream;
class PerOstream;

class SpinAxis
{
public:
    // Base (0, 0, 0), direction (1, 0, 0), not flat.
    SpinAxis() = default;
    SpinAxis(const MexPoint3d& base, const MexVec3& direction) { set(base, direction); }
    // Normalises the direction; flat when it is perpendicular to y.
    void set(const MexPoint3d& base, const MexVec3& direction);

    const MexPoint3d& base() const { return base_; }
    const MexVec3& direction() const { return direction_; }
    bool liesFlat() const { return liesFlat_; }

    static const char* perClassName() { return "SpinAxis"; }
    friend void perWrite(PerOstream& out, const SpinAxis& axis);
    friend void perRead(PerIstream& in, SpinAxis& axis);
    friend std::ostream& operator<<(std::ostream& out, const SpinAxis& axis);

private:
    // The polygon hands its base on to the facing base before the axis is constructed.
    friend class RenSpinTFPolygon;
    MexPoint3d base_;
    MexVec3 direction_ = MexVec3(1, 0, 0);
    bool liesFlat_ = false;
};

class RenSpinTFPolygon : public RenIFacingPolygon
{
public:
    using Points = ctl_vector<MexPoint2d>;

    // Three or four points with one UV each. A quadrilateral whose outline crosses itself is
    // reordered (points and UVs together).
    RenSpinTFPolygon(const Points& points, const Points& uvs, const RenMaterial& material, const SpinAxis& axis,
                     bool defaultNormal = true);
    // For reading: no implementation until the points are read.
    RenSpinTFPolygon();
    RenSpinTFPolygon(const RenSpinTFPolygon& other);
    ~RenSpinTFPolygon() override;

    void faceTransform(const RenCamera& camera, platform::gfx::Matrix& out) const override;
    void computeVertices(ctl_vector<RenIBasicVertex>& vertices) const override;

    const Points& points() const { return points_; }
    // The number of points must stay the same.
    void setPoints(const Points& points);
    const SpinAxis& axis() const { return axis_; }
    // Moves the polygon onto another axis (base and direction).
    void setAxis(const SpinAxis& axis)
    {
        axis_ = axis;
        markChanged();
    }
    bool windingChecked() const { return windingChecked_; }
    // The box holding the polygon at every angle about its axis.
    void boundingBox(MexAlignedBox3d& out) const;

    std::uint16_t nVertices() const;

    static const char* perClassName() { return "RenSpinTFPolygon"; }
    virtual const void* perMostDerivedAddress() const { return this; }
    friend void perWrite(PerOstream& out, const RenSpinTFPolygon& polygon);
    friend void perRead(PerIstream& in, RenSpinTFPolygon& polygon);

    friend std::ostream& operator<<(std::ostream& out, const RenSpinTFPolygon& polygon);

private:
    // Where the axis base will be: the facing base takes it before the axis is constructed.
    static const MexPoint3d* basePosition(const SpinAxis& axis) { return &axis.base_; }
    void makeImpl();
    void checkWinding();

    Points points_;
    SpinAxis axis_;
    bool defaultNormal_ = true;
    bool windingChecked_ = false;
};
