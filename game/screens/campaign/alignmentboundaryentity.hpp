#pragma once
// VLGuiAlignmentBoundaryEntity: the alignment slider's triangle, drawn as one screen-facing
// polygon of the polygon class's default material with corners (-w/2, -h/2), (0, h/2) and
// (w/2, -h/2) about its origin, and picked only where the pointer's line crosses that triangle.
// Command 1 of the keyboard translator "Portmanteau" on it jumps the slider's knob there.

#include "world/specialentities.hpp"

#include "gui/cursortarget.hpp"
#include "maths/point3d.hpp"

#include <iosfwd>
#include <memory>

class GuiW4dCommandGroup;
class GuiW4dCursorTarget;
class MexTransform3d;
class VLGuiAlignmentSlider;

class VLGuiAlignmentBoundaryEntity : public W4dCustom, public GuiCursorTarget
{
public:
    // Under the root entity (the dialog's, whose y and z are the dialog's x and y) at the local
    // transform; a target of the command group, which owns that part of it.
    VLGuiAlignmentBoundaryEntity(W4dEntity* pRootEntity, const MexTransform3d& localTransform, float height,
                                 float width, VLGuiAlignmentSlider* pSlider, GuiW4dCommandGroup& commandGroup);
    ~VLGuiAlignmentBoundaryEntity() override;

    bool intersectsLine(const MexLine3d& line, float* pDistance, Accuracy accuracy) const override;

    string name() const override { return "VLGuiAlignmentBoundaryEntity"; }
    // In the root entity's frame: the chaos, neutral and law corners.
    const MexPoint3d& corner(int i) const { return corners_[i]; }

    void debugPrint(std::ostream& out) const override;

protected:
    bool doProcessKeyEvent(const DevKeyEvent&) override { return false; }
    bool doProcessCursorKeyEvent(const DevKeyEvent& event) override;

private:
    VLGuiAlignmentSlider* pSlider_;
    std::unique_ptr<GuiW4dCursorTarget> pPicking_;
    MexPoint3d corners_[3];
};
