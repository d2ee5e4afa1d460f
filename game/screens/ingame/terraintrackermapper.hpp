#pragma once
// VLGuiTerrainTrackerMapper: the pick handler of the battle scene. It asks the wrapped id mapper
// (world ids of actors, hand-held objects and corpses) for the hit entity's target, and notes on
// every pick that the pointer was over the battle scene at all; the in-game command group clears
// that note before each pick. A pick that hits nothing with a target of its own answers the
// ground's target, given the picked point.

#include "gui/w4dpickhandler.hpp"

#include <iosfwd>
#include <memory>

class GuiW4dBoundedIdMapper;
class VLGuiTerrainCursorTarget;

class VLGuiTerrainTrackerMapper : public GuiW4dPickHandler
{
public:
    // Takes the id mapper.
    explicit VLGuiTerrainTrackerMapper(GuiW4dBoundedIdMapper* pIdMapper);
    ~VLGuiTerrainTrackerMapper() override;
    VLGuiTerrainTrackerMapper(const VLGuiTerrainTrackerMapper&) = delete;
    VLGuiTerrainTrackerMapper& operator=(const VLGuiTerrainTrackerMapper&) = delete;

    bool cursorTargetForEntity(const W4dEntity& hit, const MexPoint3d& hitPoint, GuiCursorTarget*& pTarget) override;

    void setTerrainTarget(VLGuiTerrainCursorTarget* pTarget) { pTerrainTarget_ = pTarget; }
    // Forgets the target only when it is the one given.
    void removeTerrainTarget(VLGuiTerrainCursorTarget* pTarget);
    VLGuiTerrainCursorTarget* terrainTarget() const { return pTerrainTarget_; }

    bool hadPick() const { return hadPick_; }
    void setHadPick(bool hadPick) { hadPick_ = hadPick; }
    GuiW4dBoundedIdMapper& idMapper() const { return *pIdMapper_; }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiTerrainTrackerMapper& mapper);

private:
    VLGuiTerrainCursorTarget* pTerrainTarget_ = nullptr;
    std::unique_ptr<GuiW4dBoundedIdMapper> pIdMapper_;
    bool hadPick_ = false;
};
