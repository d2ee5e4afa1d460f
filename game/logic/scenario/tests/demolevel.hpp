#pragma once
// The demo planet's level for the logic's tests and harnesses that need a navigation space: the
// ground model, planets, greenvale's model set and level sounds copied from the demo root into
// the working folder (with the portals' model set), the level read into the scene, and a test actor whose class data are those of the class its entity is named after.

#include "game/logic/actors/actor.hpp"

#include "game/data/objectdata.hpp"
#include "game/data/actor.hpp"
#include "maths/transform3d.hpp"
#include "navigation/pointtarget.hpp"
#include "system/pathname.hpp"
#include "terrain/fileset.hpp"
#include "terrain/levelingame.hpp"
#include "world/entity.hpp"

#include <filesystem>
#include <memory>

namespace scntest
{
inline const SysPathName& demoPlanet()
{
    static const SysPathName path("models\\planets\\greenvale\\greenvale.psf");
    return path;
}

inline std::unique_ptr<LevelInGame> loadDemoLevel(const std::filesystem::path& demoRoot, W4dScene* pScene)
{
    namespace fs = std::filesystem;
    fs::create_directories("models");
    fs::copy_file(demoRoot / "models/ground.tqm", "models/ground.tqm", fs::copy_options::overwrite_existing);
    fs::copy(demoRoot / "models/planets", "models/planets",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::copy_file(demoRoot / "models/greenvale.mesh_set_low.bin", "models/greenvale.mesh_set_low.bin",
                  fs::copy_options::overwrite_existing);
    // The single-player scenario's portals.
    fs::copy_file(demoRoot / "models/portals.mesh_set_low.bin", "models/portals.mesh_set_low.bin",
                  fs::copy_options::overwrite_existing);
    fs::create_directories("sounds");
    fs::copy(demoRoot / "sounds/levels", "sounds/levels",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::create_directories("pdata");
    return std::make_unique<LevelInGame>(pScene, makeTerrainFileSet(demoPlanet(), "mesh_set_low", 0));
}

class TestActor : public VLLogActor
{
public:
    using VLLogActor::VLLogActor;
    double update(const double&, std::uint32_t) override { return 1.0; }
    const VLPhysObjectData& physicalData() const override { return *physicalActor().objectData(); }
    void holdMotion(double) override {}
    void releaseMotion() override {}
    bool isSeenByRace(VLPhysRace) const override { return true; }
    bool wasRecentlySeenByRace(VLPhysRace) const override { return true; }
    bool lastSeenPositionForRace(VLPhysRace, MexPoint3d*) const override { return false; }
    bool isStandingStill() const override { return true; }
    bool isTargetable(std::int32_t) const override { return true; }
    bool lineQuery(const MexLine3d&, float&, float&) const override { return false; }
    // Aimed at as a point where its entity stands (a received cast may aim at it).
    NavTarget* makeNavObstacle() const override
    {
        return new NavPointTarget(physicalActor().entity().globalTransform().position(), 0.5f);
    }
};
} // namespace scntest
