#pragma once
// The mobile actors' world: the actor tests' world with the demo planet's level loaded, its
// navigation space set up, and mobile actors and wizards made through the actor maker (single
// player).

#include "game/logic/actors/tests/actorfixture.hpp"

#include <memory>
#include <string>
#include <vector>

class RenDevice;

class VLLogCharacterData;
class VLLogMobileActor;
class VLLogWizard;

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
    // A character of the class with the "start" portmanteau; the fixture keeps it, so that it
    // outlives its wizard.
    VLLogCharacterData* character(const std::string& className);
    // A wizard of the class for a new character at (x, y) in the race's process.
    VLLogWizard* makeWizard(const std::string& className, float x, float y, VLPhysRace race = RACE_1);
    // The ground height of the navigation space at (x, y).
    static float groundAt(float x, float y);

    // The tiles' meshes, and with them the slope's ground, are read onto a device.
    std::unique_ptr<RenDevice> pDevice_;
    std::vector<std::unique_ptr<VLLogCharacterData>> characters_;
};
} // namespace acttest
