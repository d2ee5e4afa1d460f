#pragma once
// VLLogScenarioMilestone: a named goal of one scenario, worth experience points in the campaign,
// owned by the battle's score sheet and marked completed by a script action (never back).
// Saved under "VLLogScenarioMilestone", always through a pointer: the identifier, the text id,
// the experience and the completed flag, each framed.

#include "containers/string.hpp"
#include "persistence/persistence.hpp"

#include <cstdint>
#include <iosfwd>

class VLLogScenarioMilestone
{
public:
    VLLogScenarioMilestone(const string& identifier, std::uint32_t textId, std::int32_t experience);
    // An empty identifier; the rest is read.
    explicit VLLogScenarioMilestone(PerConstructor);

    const string& identifier() const { return identifier_; }
    std::uint32_t textId() const { return textId_; }
    std::int32_t experience() const { return experience_; }
    bool isCompleted() const { return completed_; }
    void markCompleted() { completed_ = true; }

    static const char* perClassName() { return "VLLogScenarioMilestone"; }
    friend void perWrite(PerOstream& out, const VLLogScenarioMilestone& milestone);
    friend void perRead(PerIstream& in, VLLogScenarioMilestone& milestone);

    // "VLLogScenarioMilestone: 'id' (IDS = n) 10xp [completed]" and a new line.
    friend std::ostream& operator<<(std::ostream& out, const VLLogScenarioMilestone& milestone);

private:
    string identifier_;
    std::uint32_t textId_ = 0;
    std::int32_t experience_ = 0;
    bool completed_ = false;
};
