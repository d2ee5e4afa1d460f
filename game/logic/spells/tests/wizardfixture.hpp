#pragma once
// The wizards' world: the mobile actors' world with the props among the models, wizards made by
// the actor maker for characters of the "start" portmanteau (kept here, so they outlive their
// wizards), and an observer that notes a subject's notifications.

#include "game/logic/actors/tests/mobilefixture.hpp"

#include "world/observer.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class VLLogCharacterData;
class VLLogWizard;

namespace wiztest
{
class WizardWorldTest : public acttest::MobileWorldTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A character of the class with the "start" portmanteau; the fixture keeps it.
    VLLogCharacterData* character(const std::string& className);
    // A wizard of the class for a new character at (x, y) in the race's process.
    VLLogWizard* makeWizard(const std::string& className, float x, float y, VLPhysRace race = RACE_1);

    std::vector<std::unique_ptr<VLLogCharacterData>> characters_;
};

// Notes the data of every event 1, and -1 for an event 0, while attached.
class Listener : public W4dObserver
{
public:
    bool beNotified(W4dSubject*, std::int32_t event, std::int32_t data) override
    {
        seen.push_back(event == 0 ? -1 : data);
        return event != 0;
    }
    std::vector<std::int32_t> seen;
};
} // namespace wiztest
