/*
 * Links a growing navigation circle to the spell that set it off. The base class runs the sweep
 * and calls entityReached, which turns the entity's client data into a scenario actor, applies the
 * optional height test of meetsSlab and hands the actor to the spell's affectActor. The wave holds
 * a counted pointer to the spell for as long as it lives, and the base class gets only the ground
 * position, so the height is kept apart in point_ for the slab test.
 */
#include "game/logic/spells/spellareaeffect.hpp"

#include "game/logic/spells/ispellimpl.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/scenario/scenario.hpp"

#include "game/data/spelldata.hpp"
#include "maths/alignedbox3d.hpp"
#include "maths/point2d.hpp"
#include "maths/transform3d.hpp"
#include "navigation/manager.hpp"
#include "render/boundingvolume.hpp"
#include "world/entity.hpp"

#include <ostream>

VLLogISpellAreaEffectDetonation::VLLogISpellAreaEffectDetonation(const VLLogISpellCtdPtr& spell,
                                                                 const MexPoint3d& point, double startTime,
                                                                 float startRadius, float finalRadius, float growth)
    : NavSweepWaveOwner(VLLogScenario::instance().navigation(), startTime, MexPoint2d(point.x(), point.y()),
                        startRadius, finalRadius, growth),
      spell_(spell), point_(point)
{
}

void VLLogISpellAreaEffectDetonation::entityReached(W4dEntity* pEntity)
{
    const VLLogScenario& scenario = VLLogScenario::instance();
    const std::uint32_t id = pEntity->clientData();
    if (!spell_.isSet() || !scenario.hasActor(id))
        return;
    VLLogActor& actor = scenario.actor(id);
    // The height test runs only for a height above 0; with no spell data or a height of 0 the
    // circle alone decides.
    const VLPhysSpellData* pData = spell_->spellData();
    if (pData && pData->areaEffectHeight() > 0.0f && !meetsSlab(actor, pData->areaEffectHeight()))
        return;
    spell_->affectActor(actor);
}

bool VLLogISpellAreaEffectDetonation::meetsSlab(const VLLogActor& actor, float height) const
{
    if (!actor.hasEntity())
        return false;
    const W4dEntity& entity = *actor.pEntity();
    const MexAlignedBox3d& box = entity.boundingVolume().box();
    const MexTransform3d& transform = entity.globalTransform();
    MexPoint3d centre((box.minCorner().x() + box.maxCorner().x()) * 0.5f,
                      (box.minCorner().y() + box.maxCorner().y()) * 0.5f,
                      (box.minCorner().z() + box.maxCorner().z()) * 0.5f);
    // The transform rewrites its argument, so the corners are copied first and the entity's own
    // box stays in local space.
    MexPoint3d low = box.minCorner();
    MexPoint3d high = box.maxCorner();
    transform.transform(centre);
    transform.transform(low);
    transform.transform(high);
    const float z = point_.z();
    // The centre picks which edge matters. With the point at z 10 and height 3, an upright box
    // from 12 to 16 is met since 12 <= 13, one from 14 to 18 is not, and one from 6 to 10 is
    // centred below but just touches.
    if (centre.z() >= z)
        return low.z() <= z + height;
    return high.z() >= z;
}

std::ostream& operator<<(std::ostream& out, const VLLogISpellAreaEffectDetonation& detonation)
{
    const void* address = &detonation;
    return out << "VLLogISpellAreaEffectDetonation " << address << " start\n"
               << static_cast<const NavSweepWaveOwner&>(detonation) << "\nVLLogISpellAreaEffectDetonation "
               << address << " end\n";
}
