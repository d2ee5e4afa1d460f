#pragma once
// The state of a score sheet (scoresheet.hpp): dispositions by name pair, the milestones (owned)
// with their experience total, the race scores by name, the race numbers by name (not saved), the
// outcome and the conclusion text id.
//
// Saved under "VLLogScoreSheetImpl": the experience total (framed), the milestone count (raw) and
// each milestone through a pointer, the disposition count (raw) and per pair its two names in raw
// mode and the disposition (4 raw bytes), the score count (raw) and per score the name (raw length
// and characters) and the 116-byte block, the outcome (4 raw bytes) and the conclusion text id
// (framed). Reading checks every count against the bytes left, refuses values outside their
// enumerations, and keeps the first of two milestones or scores under one name.

#include "game/logic/scenario/enumerations.hpp"
#include "game/logic/scenario/racepair.hpp"
#include "game/logic/scenario/score.hpp"

#include "containers/string.hpp"
#include "persistence/persistence.hpp"

#include <cstdint>
#include <iosfwd>
#include <map>

class VLLogScenarioMilestone;

class VLLogScoreSheetImpl
{
public:
    VLLogScoreSheetImpl();
    explicit VLLogScoreSheetImpl(PerConstructor);
    ~VLLogScoreSheetImpl();
    VLLogScoreSheetImpl(const VLLogScoreSheetImpl&) = delete;
    VLLogScoreSheetImpl& operator=(const VLLogScoreSheetImpl&) = delete;

    void setDisposition(const string& first, const string& second, Disposition disposition);
    // The stored value; else SAME_RACE for a name with itself, NEUTRAL otherwise.
    Disposition disposition(const string& first, const string& second) const;

    // Takes the milestone; one whose identifier is present is deleted (its experience counts).
    void addMilestone(VLLogScenarioMilestone* pMilestone);
    // Null when the identifier is not present.
    VLLogScenarioMilestone* milestone(const string& identifier) const;
    std::size_t milestoneCount() const { return milestones_.size(); }
    VLLogScenarioMilestone& milestoneAt(std::size_t index) const;
    std::int32_t milestoneExperience() const { return milestoneExperience_; }
    std::int32_t completedMilestonesExperience() const;

    // A name already present keeps its score.
    void addScore(const string& name, const VLLogScore& score);
    // Null when the name is not present.
    const VLLogScore* score(const string& name) const;
    // The first name, in name order, whose score belongs to the race; null when none does.
    const string* findScoreOfRace(std::int32_t race) const;

    // A name already present keeps its number.
    void setRaceNumber(const string& name, std::int32_t race);
    // Null when the name is not present.
    const std::int32_t* raceNumber(const string& name) const;
    void clearRaceNumbers() { raceNumbers_.clear(); }

    std::int32_t outcome_ = 0;
    std::uint32_t conclusionStringId_ = 0;

    static const char* perClassName() { return "VLLogScoreSheetImpl"; }
    friend void perWrite(PerOstream& out, const VLLogScoreSheetImpl& sheet);
    friend void perRead(PerIstream& in, VLLogScoreSheetImpl& sheet);

    // The milestones, dispositions and scores, each in order.
    friend std::ostream& operator<<(std::ostream& out, const VLLogScoreSheetImpl& sheet);

private:
    void clearMilestones();

    std::map<VLLogRacePair, Disposition> dispositions_;
    std::map<string, VLLogScenarioMilestone*> milestones_;
    std::int32_t milestoneExperience_ = 0;
    std::map<string, VLLogScore> scores_;
    std::map<string, std::int32_t> raceNumbers_;
};
