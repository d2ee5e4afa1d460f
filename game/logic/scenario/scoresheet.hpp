#pragma once
// VLLogScoreSheet: what a battle achieved, kept for the screens that follow it and the campaign:
// the outcome, the conclusion text, the milestones with their experience, the score of every
// named race at the end, the dispositions between named characters and races, and the race of
// each name. The screens make one per battle and lend it to the scenario. Names compare exactly.
// A facade over VLLogScoreSheetImpl, saved under "VLLogScoreSheet" as a pointer to it.

#include "game/logic/scenario/enumerations.hpp"

#include "containers/pvector.hpp"
#include "containers/string.hpp"
#include "persistence/persistence.hpp"

#include <cstdint>
#include <iosfwd>
#include <string_view>

class VLLogRaceData;
class VLLogScenarioMilestone;
class VLLogScore;
class VLLogScoreSheetImpl;

class VLLogScoreSheet
{
public:
    enum ScenarioOutcome : std::int32_t
    {
        NOT_CONCLUDED = 0,
        VICTORY = 1,
        DEFEAT = 2,
        DRAW = 3
    };

    VLLogScoreSheet();
    // Leaves the implementation to reading.
    explicit VLLogScoreSheet(PerConstructor);
    ~VLLogScoreSheet();
    VLLogScoreSheet(const VLLogScoreSheet&) = delete;
    VLLogScoreSheet& operator=(const VLLogScoreSheet&) = delete;

    ScenarioOutcome outcome() const;
    void setOutcome(ScenarioOutcome outcome);
    void setConclusionString(std::uint32_t stringId);
    bool hasConclusionString() const;
    std::uint32_t conclusionString() const;

    // Takes the milestone; one whose identifier is present already is deleted, its experience
    // still counted in the total.
    void addMilestone(VLLogScenarioMilestone* pMilestone);
    bool hasMilestone(const string& identifier) const;
    // The identifier must be present.
    VLLogScenarioMilestone& milestone(const string& identifier);
    const VLLogScenarioMilestone& milestone(const string& identifier) const;
    std::size_t milestoneCount() const;
    // In identifier order; index below the count.
    const VLLogScenarioMilestone& milestoneAt(std::size_t index) const;
    std::int32_t milestoneExperience() const;
    std::int32_t completedMilestonesExperience() const;

    // A name present already keeps its score.
    void addRaceScore(const string& name, const VLLogScore& score);
    bool hasRaceScore(const string& name) const;
    // The name must be present.
    const VLLogScore& raceScore(const string& name) const;
    bool hasScoreOfRace(std::int32_t race) const;
    // One must exist.
    const string& nameOfScoreOfRace(std::int32_t race) const;

    // Only the direction (first, second) is stored.
    void setDisposition(const string& first, const string& second, Disposition disposition);
    Disposition disposition(const string& first, const string& second) const;

    bool hasRaceOfName(const string& name) const;
    // The name must be present.
    std::int32_t raceOfName(const string& name) const;
    // A name present already keeps its race.
    void setRaceOfName(const string& name, std::int32_t race);
    // Forgets every name, then adds each entry's name and number in list order (the first of a
    // repeated name stays).
    void setRaceNames(const ctl_pvector<VLLogRaceData>& races);

    // "defeat" and "victory" (exactly); every other word is NOT_CONCLUDED.
    static ScenarioOutcome scenarioOutcomeFromName(std::string_view word);

    static const char* perClassName() { return "VLLogScoreSheet"; }
    friend void perWrite(PerOstream& out, const VLLogScoreSheet& sheet);
    // A damaged sheet fails the stream; the sheet keeps what was read (or is empty).
    friend void perRead(PerIstream& in, VLLogScoreSheet& sheet);

    // A banner of 76 "*" around "VLLogScoreSheet..." and the contents.
    friend std::ostream& operator<<(std::ostream& out, const VLLogScoreSheet& sheet);

private:
    VLLogScoreSheetImpl* pImpl_;
};

// "NOT_CONCLUDED", "VICTORY", "DEFEAT" or "DRAW"; nothing for another value.
std::ostream& operator<<(std::ostream& out, VLLogScoreSheet::ScenarioOutcome outcome);
