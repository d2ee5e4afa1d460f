/*
 * Passes each entity to the id table of its kind, which numbers it by name from that table's base.
 * Actors are sorted first by the actor type of their class data; the other kinds have a call of
 * their own. The level table is made anew for each level, while the other six live as long as the
 * registry, so a name keeps its id in them from one level to the next.
 */
#include "game/data/entityidregistry.hpp"

#include "base/debugprint.hpp"
#include "game/data/actor.hpp"
#include "game/data/entityidtable.hpp"
#include "game/data/objectdata.hpp"
#include "terrain/levelingame.hpp"
#include "terrain/tile.hpp"

#include <ostream>

VLPhysEntityIdRegistry& VLPhysEntityIdRegistry::instance()
{
    static VLPhysEntityIdRegistry registry;
    return registry;
}

// In ascending order the bands are level tiles from 1000, wizards from 10000, creatures from
// 11000, projectiles from 13000, artifacts from 15000, scenario objects from 25000 and the GUI
// from 100000. Changing a base can change which kind is drawn before another.
VLPhysEntityIdRegistry::VLPhysEntityIdRegistry()
    : pGui_(std::make_unique<VLPhysEntityIdTable>(100000, 1000)),
      pArtifacts_(std::make_unique<VLPhysEntityIdTable>(15000, 5000)),
      pWizards_(std::make_unique<VLPhysEntityIdTable>(10000, 100)),
      pCreatures_(std::make_unique<VLPhysEntityIdTable>(11000, 1000)),
      pProjectiles_(std::make_unique<VLPhysEntityIdTable>(13000, 1000)),
      pScenarioObjects_(std::make_unique<VLPhysEntityIdTable>(25000, 5000))
{
}

// Defined here because the header only declares VLPhysEntityIdTable, and the unique pointers need
// the full type to delete it.
VLPhysEntityIdRegistry::~VLPhysEntityIdRegistry() = default;

void VLPhysEntityIdRegistry::assignGuiId(W4dEntity& entity)
{
    pGui_->number(entity);
}

void VLPhysEntityIdRegistry::assignActorId(const VLPhysActor& actor)
{
    const VLPhysObjectData* pClass = actor.objectData();
    if (!pClass)
        return;
    switch (pClass->actorType())
    {
    case ARTIFACT:
        pArtifacts_->number(actor.entity());
        break;
    case WIZARD:
        pWizards_->number(actor.entity());
        break;
    case CREATURE:
        pCreatures_->number(actor.entity());
        break;
    default:
        break;
    }
}

void VLPhysEntityIdRegistry::assignProjectileId(W4dEntity& entity)
{
    pProjectiles_->number(entity);
}

void VLPhysEntityIdRegistry::assignScenarioObjectId(W4dEntity& entity)
{
    pScenarioObjects_->number(entity);
}

void VLPhysEntityIdRegistry::buildLevelTable(const LevelInGame& level)
{
    // Frees the old table before the new one is made; a pointer taken earlier from levelTable()
    // dangles from here on.
    pLevel_.reset();
    pLevel_ = std::make_unique<VLPhysEntityIdTable>(1000, 5000);
    for (std::uint32_t row = 0; row < level.rows(); ++row)
        for (std::uint32_t column = 0; column < level.columns(); ++column)
            if (TerrainTile* pTile = level.tile(static_cast<int>(column), static_cast<int>(row)))
                pLevel_->number(*pTile);
}

std::ostream& operator<<(std::ostream& out, const VLPhysEntityIdRegistry& registry)
{
    baseWriteDebugStart(out, "VLPhysEntityIdRegistry", &registry);
    if (registry.pLevel_)
        out << *registry.pLevel_;
    out << *registry.pGui_ << *registry.pArtifacts_ << *registry.pWizards_ << *registry.pCreatures_
        << *registry.pProjectiles_ << *registry.pScenarioObjects_;
    baseWriteDebugEnd(out, "VLPhysEntityIdRegistry", &registry);
    return out;
}
