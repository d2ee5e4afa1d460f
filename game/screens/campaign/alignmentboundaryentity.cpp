/*
 * Draws a flat triangle in a dialog and makes it a pick target, so that a pick-up command on it
 * sends the slider's knob to the pointer. The constructor builds the mesh, a loose box volume and
 * the three corners used for picking, then registers the entity with the command group. A pointer
 * line is tried against the box first and against the triangle second. The slider does all the
 * work on the knob; it is held by plain pointer and must still exist whenever a key event arrives
 * here.
 */
#include "game/screens/campaign/alignmentboundaryentity.hpp"

#include "game/screens/campaign/alignmentslider.hpp"
#include "game/screens/campaign/portmanteaucommand.hpp"

#include "gui/w4dcommandgroup.hpp"
#include "maths/alignedbox3d.hpp"
#include "maths/line3d.hpp"
#include "maths/point2d.hpp"
#include "maths/transform3d.hpp"
#include "render/boundingvolume.hpp"
#include "render/mesh.hpp"
#include "render/ttfpolygon.hpp"
#include "world/physicalobject.hpp"

#include <ostream>

namespace
{
constexpr float SWITCH_DISTANCE = 100000.0f;

// Built once, on the first call, and shared by all boundary entities, as each draws the same
// single triangle over points 0, 1 and 2.
const RenTTFPolygon::Indices& triangleIndices()
{
    static const RenTTFPolygon::Indices indices = [] {
        RenTTFPolygon::Indices result;
        for (std::uint16_t index : {0, 1, 2})
            result.push_back(index);
        return result;
    }();
    return indices;
}
} // namespace

VLGuiAlignmentBoundaryEntity::VLGuiAlignmentBoundaryEntity(W4dEntity* pRootEntity, const MexTransform3d& localTransform,
                                                           float height, float width, VLGuiAlignmentSlider* pSlider,
                                                           GuiW4dCommandGroup& commandGroup)
    : W4dCustom(pRootEntity, localTransform, false, SWITCH_DISTANCE),
      GuiCursorTarget(&commandGroup),
      pSlider_(pSlider)
{
    const float w = width * 0.5f;
    const float h = height * 0.5f;
    const MexPoint2d points[3] = {MexPoint2d(-w, -h), MexPoint2d(0.0f, h), MexPoint2d(w, -h)};
    RenTTFAdaptor triangle(points, 3, &triangleIndices());
    mesh(0).addTTF(triangle);
    // The mesh's own volume holds no screen polygon: the triangle's box, thin in depth, in the
    // entity's frame (x toward the camera, y and z across the dialog plane), a unit wider all round
    // so that the triangle's own test decides at its corners.
    auto* pVolume = new RenBasicBoundingVolume();
    pVolume->setBox(MexAlignedBox3d(-0.5f, -w - 1.0f, -h - 1.0f, 0.5f, w + 1.0f, h + 1.0f));
    physicalObject()->boundingVolume(pVolume);

    // Only the transform's position is used, so the corners hold for an entity that is neither
    // turned nor scaled. Width 200 and height 100 at (0, 50, 30) give (0, -50, -20), (0, 50, 80)
    // and (0, 150, -20).
    const MexPoint3d p = localTransform.position();
    corners_[0] = MexPoint3d(p.x(), p.y() - w, p.z() - h);
    corners_[1] = MexPoint3d(p.x(), p.y(), p.z() + h);
    corners_[2] = MexPoint3d(p.x(), p.y() + w, p.z() - h);

    pPicking_ = std::make_unique<GuiW4dCursorTarget>(commandGroup, this, true);
    pPicking_->addEntity(this);
}

VLGuiAlignmentBoundaryEntity::~VLGuiAlignmentBoundaryEntity()
{
    // The picking target was given this entity, so it goes first, while the entity is still whole.
    pPicking_.reset();
}

bool VLGuiAlignmentBoundaryEntity::intersectsLine(const MexLine3d& line, float* pDistance, Accuracy accuracy) const
{
    // The box's hit goes into a local, so that a miss of the triangle leaves the caller's distance
    // untouched; a hit reports the triangle's distance, not the box's.
    float distance = 0.0f;
    if (!W4dEntity::intersectsLine(line, &distance, accuracy))
        return false;
    // The corners are in the parent's frame; the line is global.
    const MexTransform3d& frame = pParent()->globalTransform();
    MexPoint3d a = corners_[0];
    MexPoint3d b = corners_[1];
    MexPoint3d c = corners_[2];
    frame.transform(a);
    frame.transform(b);
    frame.transform(c);
    float along = 0.0f;
    // Both sides count, so the order of the corners does not matter.
    if (!line.segmentIntersectsTriangle(a, b, c, along, MexLine3d::BOTH_SIDES))
        return false;
    *pDistance = along;
    return true;
}

bool VLGuiAlignmentBoundaryEntity::doProcessCursorKeyEvent(const DevKeyEvent& event)
{
    // Other commands stay unhandled. A pick-up is consumed even when the knob does not move, as
    // jump() returns true on each of its paths.
    if (vlGuiPortmanteauCommand(event) != PORTMANTEAU_PICK_UP)
        return false;
    return pSlider_->jump();
}

void VLGuiAlignmentBoundaryEntity::debugPrint(std::ostream& out) const
{
    out << "VLGuiAlignmentBoundaryEntity start" << std::endl;
    for (const MexPoint3d& corner : corners_)
        out << "corner " << corner.x() << " " << corner.y() << " " << corner.z() << std::endl;
    out << "VLGuiAlignmentBoundaryEntity end" << std::endl;
}
