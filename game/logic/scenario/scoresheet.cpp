/*
 * Passes calls on a battle's result sheet to the body it owns, and turns the body's pointer
 * answers into a yes-or-no test and a getter. Milestones, race scores and race numbers come in
 * such pairs: the getter dereferences the lookup untested, so the matching has call must have said
 * yes first. A sheet made for reading has no body until perRead supplies one, and methods that use
 * the body must not run before that.
 */
#include "game/logic/scenario/scoresheet.hpp"

#include "game/logic/scenario/impl/scoresheetimpl.hpp"
#include "game/logic/scenario/milestone.hpp"
#include "game/logic/scenario/racedata.hpp"
#include "game/logic/scenario/score.hpp"

#include "game/logic/scenario/impl/ownedbody.hpp"

#include <ostream>
#include <string>

namespace
{
const std::string banner(76, '*');
} // namespace

VLLogScoreSheet::VLLogScoreSheet() : pImpl_(new VLLogScoreSheetImpl) {}

VLLogScoreSheet::VLLogScoreSheet(PerConstructor) : pImpl_(nullptr) {}

// Deleting the body also deletes the milestones it holds. A sheet whose body was never read holds
// null, on which delete does nothing.
VLLogScoreSheet::~VLLogScoreSheet()
{
    delete pImpl_;
}

VLLogScoreSheet::ScenarioOutcome VLLogScoreSheet::outcome() const
{
    return static_cast<ScenarioOutcome>(pImpl_->outcome_);
}

void VLLogScoreSheet::setOutcome(ScenarioOutcome outcome)
{
    pImpl_->outcome_ = outcome;
}

// Id 0 stands for no conclusion text, so setting 0 takes an earlier text away.
void VLLogScoreSheet::setConclusionString(std::uint32_t stringId)
{
    pImpl_->conclusionStringId_ = stringId;
}

bool VLLogScoreSheet::hasConclusionString() const
{
    return pImpl_->conclusionStringId_ != 0;
}

std::uint32_t VLLogScoreSheet::conclusionString() const
{
    return pImpl_->conclusionStringId_;
}

void VLLogScoreSheet::addMilestone(VLLogScenarioMilestone* pMilestone)
{
    pImpl_->addMilestone(pMilestone);
}

bool VLLogScoreSheet::hasMilestone(const string& identifier) const
{
    return pImpl_->milestone(identifier) != nullptr;
}

// The reference is to the sheet's own milestone and stays good while others are added; it ends
// when the sheet is destroyed or read again.
VLLogScenarioMilestone& VLLogScoreSheet::milestone(const string& identifier)
{
    return *pImpl_->milestone(identifier);
}

const VLLogScenarioMilestone& VLLogScoreSheet::milestone(const string& identifier) const
{
    return *pImpl_->milestone(identifier);
}

std::size_t VLLogScoreSheet::milestoneCount() const
{
    return pImpl_->milestoneCount();
}

const VLLogScenarioMilestone& VLLogScoreSheet::milestoneAt(std::size_t index) const
{
    return pImpl_->milestoneAt(index);
}

std::int32_t VLLogScoreSheet::milestoneExperience() const
{
    return pImpl_->milestoneExperience();
}

std::int32_t VLLogScoreSheet::completedMilestonesExperience() const
{
    return pImpl_->completedMilestonesExperience();
}

// The sheet stores a copy, so later changes to the race's running score do not reach it.
void VLLogScoreSheet::addRaceScore(const string& name, const VLLogScore& score)
{
    pImpl_->addScore(name, score);
}

bool VLLogScoreSheet::hasRaceScore(const string& name) const
{
    return pImpl_->score(name) != nullptr;
}

const VLLogScore& VLLogScoreSheet::raceScore(const string& name) const
{
    return *pImpl_->score(name);
}

bool VLLogScoreSheet::hasScoreOfRace(std::int32_t race) const
{
    return pImpl_->findScoreOfRace(race) != nullptr;
}

// The lookup goes by the race number inside the scores and answers with the key of the first
// match, a reference into the sheet's own storage.
const string& VLLogScoreSheet::nameOfScoreOfRace(std::int32_t race) const
{
    return *pImpl_->findScoreOfRace(race);
}

void VLLogScoreSheet::setDisposition(const string& first, const string& second, Disposition disposition)
{
    pImpl_->setDisposition(first, second, disposition);
}

Disposition VLLogScoreSheet::disposition(const string& first, const string& second) const
{
    return pImpl_->disposition(first, second);
}

bool VLLogScoreSheet::hasRaceOfName(const string& name) const
{
    return pImpl_->raceNumber(name) != nullptr;
}

std::int32_t VLLogScoreSheet::raceOfName(const string& name) const
{
    return *pImpl_->raceNumber(name);
}

void VLLogScoreSheet::setRaceOfName(const string& name, std::int32_t race)
{
    pImpl_->setRaceNumber(name, race);
}

void VLLogScoreSheet::setRaceNames(const ctl_pvector<VLLogRaceData>& races)
{
    // Needed because setRaceNumber keeps a number already present: without the clearing, a name
    // that was race 2 in the old list and is race 5 in the new one would stay 2.
    pImpl_->clearRaceNumbers();
    for (const VLLogRaceData* pRace : races)
        pImpl_->setRaceNumber(pRace->name(), static_cast<std::int32_t>(pRace->raceNumber()));
}

VLLogScoreSheet::ScenarioOutcome VLLogScoreSheet::scenarioOutcomeFromName(std::string_view word)
{
    if (word == "defeat")
        return DEFEAT;
    if (word == "victory")
        return VICTORY;
    return NOT_CONCLUDED;
}

void perWrite(PerOstream& out, const VLLogScoreSheet& sheet)
{
    out << static_cast<const VLLogScoreSheetImpl*>(sheet.pImpl_);
}

void perRead(PerIstream& in, VLLogScoreSheet& sheet)
{
    vlLogReadOwnedBody(in, sheet.pImpl_, "VLLogScoreSheet: the sheet's contents are missing");
}

std::ostream& operator<<(std::ostream& out, const VLLogScoreSheet& sheet)
{
    return out << '\n'
               << banner << "\nVLLogScoreSheet...\n\n"
               << *sheet.pImpl_ << banner << "\n\n";
}

std::ostream& operator<<(std::ostream& out, VLLogScoreSheet::ScenarioOutcome outcome)
{
    static const char* const names[] = {"NOT_CONCLUDED", "VICTORY", "DEFEAT", "DRAW"};
    // The range is tested before the value indexes the table, since a failed read can leave some
    // other integer in the sheet's outcome.
    if (outcome >= VLLogScoreSheet::NOT_CONCLUDED && outcome <= VLLogScoreSheet::DRAW)
        out << names[outcome];
    return out;
}
