#pragma once
// The body of an immobile actor (immobileactor.hpp): its physical actor and owner, the
// behaviour, the navigation obstacles and sighting object made from its entity, the use
// variable with its lock and inheritance, and the casting point. It watches the game data (a
// re-read changes nothing here).
//
// Saved under "VLLogImmobileActorImpl": physical actor, owner (pointers), obstacles active, the
// variable's presence flag, then its name and value, locked, behaviour (pointer, null for now),
// variable inherited, casting point. The obstacles and the sighting object are made again when
// the read actor rejoins the world.

#include "game/data/dataparser.hpp"

#include "maths/point3d.hpp"

#include <memory>

class NavImmobileSight;
class NavObstacleHolder;
class SimMetaVariable;
class VLLogImmobileActor;
class VLLogImmobileBehaviour;
class VLPhysImmobileActor;

class VLLogImmobileActorImpl : public VLPhysDataObserver
{
public:
    VLLogImmobileActorImpl(VLPhysImmobileActor* pPhysicalActor, VLLogImmobileActor* pOwner);
    // Nothing set; the members are read.
    VLLogImmobileActorImpl();
    ~VLLogImmobileActorImpl() override;
    VLLogImmobileActorImpl(const VLLogImmobileActorImpl&) = delete;
    VLLogImmobileActorImpl& operator=(const VLLogImmobileActorImpl&) = delete;

    void dataReloaded() override {}

    // From the entity in the scenario's navigation space (none without one), switched on or off as
    // the flag says, cutting routes when the class blocks arcs.
    void makeObstacles();
    void setObstaclesActive(bool active);
    // When the class's sight radius is not 0.
    void makeSighting();
    // The first "<root>_<n>" not yet defined, with value 0, added to the rules' variables.
    void makeVariable();
    void computeCastingPoint();

    static const char* perClassName() { return "VLLogImmobileActorImpl"; }
    friend void perWrite(PerOstream& out, const VLLogImmobileActorImpl& impl);
    friend void perRead(PerIstream& in, VLLogImmobileActorImpl& impl);

    VLPhysImmobileActor* pPhysicalActor_ = nullptr;
    VLLogImmobileActor* pOwner_ = nullptr;
    std::unique_ptr<VLLogImmobileBehaviour> pBehaviour_;
    std::unique_ptr<NavObstacleHolder> pObstacles_;
    std::unique_ptr<NavImmobileSight> pSighting_;
    bool obstaclesActive_ = true;
    // Owned by the rules' variables.
    SimMetaVariable* pVariable_ = nullptr;
    // A read actor's variable, bound once the whole saved game is read: the rules, and with them
    // their variables, may still be being read when the actor is (a condition naming an actor
    // reads the actor's process first).
    bool hasReadVariable_ = false;
    string readVariableName_;
    std::int32_t readVariableValue_ = 0;
    bool locked_ = false;
    // Used at least once; not saved.
    bool used_ = false;
    bool variableInherited_ = false;
    MexPoint3d castingPoint_;
};
