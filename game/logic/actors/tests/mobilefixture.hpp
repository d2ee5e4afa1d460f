#pragma once
// The mobile actors' world: the actor tests' world with the demo planet's level loaded, its
// navigation space set up, and mobile actors made through the actor maker (single player).

#include "game/logic/actors/tests/actorfixture.hpp"

#include <memory>
#include <string>

class RenDevice;

class VLLogMobileActor;

namespace acttest
{
class MobileWorldTest : public ActorWorldTest
{
protected:
    MobileWorldTest();
    ~MobileWorldTest() override;
    void SetUp() override;
    void TearDown() override;

    // An actor of the class made by the maker at (x, y) on the ground, with the class's maximum
    // hit points, in the race's process.
    VLLogMobileActor* makeMobile(const std::string& className, float x, float y, VLPhysRace race = RACE_1);
    // The ground height of the navigation space at (x, y).
    static float groundAt(float x, float y);

    // The tiles' meshes, and with them the slope's ground, are read onto a device.
    std::unique_ptr<RenDevice> pDevice_;
};
} // namespace acttest
