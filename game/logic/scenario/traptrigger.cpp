/*
 * Decides whether an actor sets off a trap, casts the trap's spell and tells a client of actors
 * and corpses at a circle. The triggers answer yes or no from the actor's id or race, while the
 * effector keeps a spell handle that is saved as a name and made again from it. The circle takes
 * navigation events by object id and corpse arrivals from the world objects store, and passes them
 * to its client as pointers. It calls that client without owning it, so the client must outlive
 * the circle.
 */
#include "game/logic/scenario/traptrigger.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/corpse.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/spells/spell.hpp"

#include "maths/point3d.hpp"
#include "persistence/string.hpp"

#include <ostream>
#include <string>

namespace
{
// A saved race must lie below this, so 8 is the last one accepted; the failure text in perRead
// spells out the same range and has to change with it.
constexpr std::int32_t nRaces = 9;
} // namespace

bool VLLogTrapTriggerActor::isTriggeredBy(const VLLogActor& actor) const
{
    return actor.clientData() == worldId_;
}

void perWrite(PerOstream& out, const VLLogTrapTriggerActor& trigger)
{
    out << static_cast<const VLLogTrapTrigger&>(trigger) << trigger.worldId_;
}

void perRead(PerIstream& in, VLLogTrapTriggerActor& trigger)
{
    in >> static_cast<VLLogTrapTrigger&>(trigger) >> trigger.worldId_;
}

bool VLLogTrapTriggerRace::isTriggeredBy(const VLLogActor& actor) const
{
    return static_cast<std::int32_t>(actor.race()) == race_;
}

void perWrite(PerOstream& out, const VLLogTrapTriggerRace& trigger)
{
    out << static_cast<const VLLogTrapTrigger&>(trigger);
    perWriteRaw(out, trigger.race_);
}

void perRead(PerIstream& in, VLLogTrapTriggerRace& trigger)
{
    in >> static_cast<VLLogTrapTrigger&>(trigger);
    std::int32_t race = 0;
    perReadRaw(in, race);
    if (in.failed())
        return;
    // The number is checked in a local first, so a bad one such as 9 fails the stream and leaves
    // race_ as it was.
    if (race < 0 || race >= nRaces)
        in.fail("a saved trap trigger's race " + std::to_string(race) + " is not 0 to 8");
    else
        trigger.race_ = race;
}

VLLogTrapEffector::VLLogTrapEffector(std::string_view spellName)
    : pSpell_(VLLogSpell::createCasterless(spellName, false))
{
}

VLLogTrapEffector::~VLLogTrapEffector()
{
    delete pSpell_;
}

bool VLLogTrapEffector::hasSpellData() const
{
    return pSpell_ && pSpell_->spellData() != nullptr;
}

void VLLogTrapEffector::castAt(VLLogActor* pActor)
{
    pSpell_->cast(pActor);
}

void VLLogTrapEffector::castAtLocation(const MexPoint3d& point)
{
    pSpell_->castAtLocation(point);
}

void perWrite(PerOstream& out, const VLLogTrapEffector& effector)
{
    // A missing handle is written as an empty name, so the stream holds one string in either case.
    const string name = effector.pSpell_ ? effector.pSpell_->name() : string();
    out << name;
}

void perRead(PerIstream& in, VLLogTrapEffector& effector)
{
    string name;
    in >> name;
    // Leaving here keeps the old handle, since nothing has been deleted yet.
    if (in.failed())
        return;
    delete effector.pSpell_;
    effector.pSpell_ = VLLogSpell::createCasterless(std::string_view(name.c_str(), name.size()), false);
    if (!effector.hasSpellData())
        in.fail("a saved trap's spell \"" + std::string(name.c_str()) + "\" is no spell of the data");
}

VLLogTrapTriggerCircle::VLLogTrapTriggerCircle(const MexCircle2d& circle, NavManager& space,
                                               VLLogTrapTriggerCircleClient* pClient)
    : NavCircleRegionWatcher(circle, space), pClient_(pClient)
{
    // Registering does not replay the store's list, so corpses that already lie in the circle are
    // not reported.
    VLLogScenario::instance().worldObjectsStore().showRaceObjects(this);
}

VLLogTrapTriggerCircle::~VLLogTrapTriggerCircle()
{
    VLLogScenario::instance().worldObjectsStore().hideRaceObjects(this);
}

void VLLogTrapTriggerCircle::entered(NavLogicObject object)
{
    const VLLogScenario& scenario = VLLogScenario::instance();
    if (scenario.hasActor(object))
        pClient_->actorEntered(&scenario.actor(object));
}

void VLLogTrapTriggerCircle::left(NavLogicObject object)
{
    const VLLogScenario& scenario = VLLogScenario::instance();
    if (scenario.hasActor(object))
        pClient_->actorLeft(&scenario.actor(object));
}

void VLLogTrapTriggerCircle::corpseAdded(VLLogCorpse* pCorpse)
{
    const MexPoint3d& at = pCorpse->position();
    const MexPoint2d& centre = circle().centre();
    // Height plays no part, and the edge is outside: with radius 5, a corpse 3 and 4 away gives 9
    // + 16 = 25, which is not below 25.
    const float dx = at.x() - centre.x();
    const float dy = at.y() - centre.y();
    const float radius = circle().radius();
    if (dx * dx + dy * dy < radius * radius)
        pClient_->corpseAdded(pCorpse);
}

std::ostream& operator<<(std::ostream& out, const VLLogTrapTriggerCircle& circle)
{
    const MexCircle2d& shape = circle.circle();
    return out << "VLLogTrapTriggerCircle (" << shape.centre().x() << ", " << shape.centre().y() << ") radius "
               << shape.radius() << ", " << static_cast<const NavRegionWatcher&>(circle);
}
