#pragma once
// VLLogLineTester: a line test of an entity that the screens' picking uses in place of the
// entity's own; VLLogActorLineTester tests an actor's entity by the actor's own line test (a
// mobile actor its navigation body, an immobile actor its obstacle shapes) and every other entity
// (terrain, effects) by its own geometry. Main thread only.

#include "world/domainsearch.hpp"
#include "world/entity.hpp"

class MexLine3d;
class VLLogScenario;

class VLLogLineTester : public W4dIntersectionTester
{
public:
    ~VLLogLineTester() override = default;
    // True with the distance along the line when the line hits the entity.
    virtual bool intersects(const W4dEntity& entity, const MexLine3d& line, float* pDistance,
                            W4dEntity::Accuracy accuracy) = 0;

    bool intersectsLine(const W4dEntity& entity, const MexLine3d& line, float* pDistance,
                        W4dEntity::Accuracy accuracy) override
    {
        return intersects(entity, line, pDistance, accuracy);
    }
};

class VLLogActorLineTester : public VLLogLineTester
{
public:
    // Holds the scenario.
    VLLogActorLineTester();

    bool intersects(const W4dEntity& entity, const MexLine3d& line, float* pDistance,
                    W4dEntity::Accuracy accuracy) override;

private:
    VLLogScenario* pScenario_;
};
