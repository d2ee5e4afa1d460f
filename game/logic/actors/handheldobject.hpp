#pragma once
// VLLogHandHeldObject: the abstract base of every collectable thing of a battle (food, artifacts,
// enchanted items, mana sprites, ingredients, talismans). A SimActor of the world's own process
// (race 0) whose subject's client data holds its world id: taken from the whole range when it is
// made (no network band), or reserved when given, and freed when it is deleted. While it lies in
// the world it owns its entity and is listed in the world objects store; deleting it takes it out
// of the world first. Main thread only.

#include "simulation/actor.hpp"

#include <cstdint>
#include <iosfwd>

class MexPoint3d;
class W4dEntity;

enum VLLogHandHeldObjectType : std::int32_t
{
    FOOD = 0,
    CAMPAIGN_ARTIFACT = 1,
    ENCHANTED_ITEM = 2,
    MANA_SPRITE = 3,
    INGREDIENT_OBJECT = 4,
    TALISMAN_OBJECT = 5
};

class VLLogHandHeldObject : public SimActor
{
public:
    using PerBase = SimActor;

    VLLogHandHeldObject();
    explicit VLLogHandHeldObject(std::uint32_t worldId);
    ~VLLogHandHeldObject() override;
    VLLogHandHeldObject(const VLLogHandHeldObject&) = delete;
    VLLogHandHeldObject& operator=(const VLLogHandHeldObject&) = delete;

    // The base is never due.
    double update(const double& maxCPUTime, std::uint32_t) override;

    virtual VLLogHandHeldObjectType objectType() const = 0;

    bool isInWorld() const { return inWorld_; }
    // Leaves the world objects store, deletes the entity and tells the observers (event 1, data 4).
    void removeFromWorld();
    // The position of the entity; only while in the world.
    MexPoint3d position() const;

    static const char* perClassName() { return "VLLogHandHeldObject"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }

    // "VLLogHandHeldObject <address> start" and "... end".
    friend std::ostream& operator<<(std::ostream& out, const VLLogHandHeldObject& object);

private:
    bool inWorld_ = false;
};
