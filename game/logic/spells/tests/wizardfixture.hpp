#pragma once
// The wizards' world: the mobile actors' world (with its wizards) with the props among the models
// and the wizards' classes registered for reading, and an observer that notes a subject's
// notifications.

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
