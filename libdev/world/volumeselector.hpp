#pragma once
// W4dVolumeSelector: the entities that lie inside the volume a camera sees through a rectangle on
// the screen (rubber-band selection). It walks the camera's domain and, through portals, the
// domains seen through the rectangle, marking each visited entity with the selection number in
// its link id.

#include "containers/pvector.hpp"
#include "maths/point3d.hpp"
#include "maths/quad3d.hpp"
#include "maths/vec3.hpp"

#include <cstdint>

class W4dDomain;
class W4dEntity;

class W4dVolumeSelector
{
public:
    using Entities = ctl_pvector<W4dEntity>;
    static constexpr int DEPTH_LIMIT = 100;

    // The quad's corners in the camera's local frame, in order around the rectangle.
    W4dVolumeSelector(const W4dEntity& camera, const MexQuad3d& quad);

    // Only visible entities with subjects whose bounding box centre is inside.
    Entities select();

private:
    void computeSides();
    bool inside(const MexPoint3d& p) const;
    void walk(W4dDomain& domain, int depth, Entities& result);
    void visit(W4dEntity& entity, Entities& result);

    const W4dEntity& camera_;
    MexQuad3d quad_;
    MexPoint3d eye_;
    MexVec3 normals_[5];
    std::int32_t selection_ = 0;
};
