/*
 * Holds the contents of a score sheet in keyed containers and saves, restores and prints them. It
 * owns the milestones through bare pointers, while scores, dispositions and race numbers are plain
 * values. Adding a milestone, score or race number under a key already present keeps the old
 * entry, but a disposition is replaced. perWrite and perRead must keep the same order of sections:
 * experience total, milestones, dispositions, scores, outcome, conclusion text. The race numbers
 * are not in the saved form, so they are empty after a read and have to be set again.
 */
#include "game/logic/scenario/impl/scoresheetimpl.hpp"

#include "game/logic/scenario/milestone.hpp"

#include "persistence/impl/elements.hpp"

#include <iterator>
#include <ostream>

namespace
{
// A milestone pointer, a pair of raw-mode strings and a disposition, a name and a score block.
constexpr std::uint32_t minimumMilestoneBytes = 5;
// Two strings of at least 5 bytes and a 4-byte disposition: 14 bytes for one entry.
constexpr std::uint32_t minimumDispositionBytes = 5 + 5 + 4;
// 4 bytes for the name and 116 for the block: 120 bytes for one entry.
constexpr std::uint32_t minimumScoreBytes = 4 + VLLogScore::blockSize;
} // namespace

std::ostream& operator<<(std::ostream& out, const VLLogRacePair& pair)
{
    return out << "'" << pair.first() << "', '" << pair.second() << "'";
}

VLLogScoreSheetImpl::VLLogScoreSheetImpl() = default;

VLLogScoreSheetImpl::VLLogScoreSheetImpl(PerConstructor) {}

VLLogScoreSheetImpl::~VLLogScoreSheetImpl()
{
    clearMilestones();
}

// The map is emptied right after the deletes so that no dangling pointer stays behind; perRead
// goes on to fill the same map.
void VLLogScoreSheetImpl::clearMilestones()
{
    for (auto& entry : milestones_)
        delete entry.second;
    milestones_.clear();
}

void VLLogScoreSheetImpl::setDisposition(const string& first, const string& second, Disposition disposition)
{
    dispositions_.insert_or_assign(VLLogRacePair(first, second), disposition);
}

Disposition VLLogScoreSheetImpl::disposition(const string& first, const string& second) const
{
    // The pair is looked up in the order given. After only ("A", "B") was set, asking for ("B",
    // "A") finds nothing and gets the default below.
    const auto found = dispositions_.find(VLLogRacePair(first, second));
    if (found != dispositions_.end())
        return found->second;
    // A pair never set still has an answer: a name towards itself is of the same race, two
    // different names are neutral.
    return first == second ? Disposition::SAME_RACE : Disposition::NEUTRAL;
}

void VLLogScoreSheetImpl::addMilestone(VLLogScenarioMilestone* pMilestone)
{
    // The points are read before a duplicate is deleted; they count either way.
    milestoneExperience_ += pMilestone->experience();
    // try_emplace leaves the map alone when the identifier exists and reports false, which leaves
    // the new object without an owner. Example: a milestone of 50 points, then a duplicate of 30,
    // give a total of 80 with only the first one kept.
    if (!milestones_.try_emplace(pMilestone->identifier(), pMilestone).second)
        delete pMilestone;
}

VLLogScenarioMilestone* VLLogScoreSheetImpl::milestone(const string& identifier) const
{
    const auto found = milestones_.find(identifier);
    return found == milestones_.end() ? nullptr : found->second;
}

VLLogScenarioMilestone& VLLogScoreSheetImpl::milestoneAt(std::size_t index) const
{
    // Walks the map from its start, so the cost grows with the index; an index at or past the
    // count runs off the end.
    return *std::next(milestones_.begin(), static_cast<std::ptrdiff_t>(index))->second;
}

// Summed afresh on each call, because a milestone can be completed after it was added. Only stored
// milestones count, so the points of a deleted duplicate are in milestoneExperience_ but not here.
std::int32_t VLLogScoreSheetImpl::completedMilestonesExperience() const
{
    std::int32_t sum = 0;
    for (const auto& entry : milestones_)
        if (entry.second->isCompleted())
            sum += entry.second->experience();
    return sum;
}

void VLLogScoreSheetImpl::addScore(const string& name, const VLLogScore& score)
{
    scores_.try_emplace(name, score);
}

const VLLogScore* VLLogScoreSheetImpl::score(const string& name) const
{
    const auto found = scores_.find(name);
    return found == scores_.end() ? nullptr : &found->second;
}

const string* VLLogScoreSheetImpl::findScoreOfRace(std::int32_t race) const
{
    for (const auto& entry : scores_)
        if (entry.second.race() == race)
            return &entry.first;
    return nullptr;
}

void VLLogScoreSheetImpl::setRaceNumber(const string& name, std::int32_t race)
{
    raceNumbers_.try_emplace(name, race);
}

const std::int32_t* VLLogScoreSheetImpl::raceNumber(const string& name) const
{
    const auto found = raceNumbers_.find(name);
    return found == raceNumbers_.end() ? nullptr : &found->second;
}

void perWrite(PerOstream& out, const VLLogScoreSheetImpl& sheet)
{
    Persistence& persistence = Persistence::instance();
    // The total is saved on its own because it may include duplicates that were deleted, and so
    // cannot be summed again from the milestones that follow.
    out << sheet.milestoneExperience_;

    perWriteCount(out, static_cast<std::uint32_t>(sheet.milestones_.size()));
    for (const auto& entry : sheet.milestones_)
        out << static_cast<const VLLogScenarioMilestone*>(entry.second);

    perWriteCount(out, static_cast<std::uint32_t>(sheet.dispositions_.size()));
    for (const auto& [pair, disposition] : sheet.dispositions_)
    {
        // Raw mode is on for the two names only and is switched off before anything else is
        // written; perRead switches at the same places.
        persistence.setRawMode(out, true);
        out << pair.first() << pair.second();
        persistence.setRawMode(out, false);
        perWriteRaw(out, static_cast<std::int32_t>(disposition));
    }

    perWriteCount(out, static_cast<std::uint32_t>(sheet.scores_.size()));
    for (const auto& [name, score] : sheet.scores_)
    {
        perWriteRaw(out, name);
        score.writeBlock(out);
    }

    perWriteRaw(out, sheet.outcome_);
    out << sheet.conclusionStringId_;
}

void perRead(PerIstream& in, VLLogScoreSheetImpl& sheet)
{
    Persistence& persistence = Persistence::instance();
    // The sheet may already hold contents: its milestones are deleted, not just dropped, and old
    // entries would otherwise win over the ones read, as try_emplace keeps what is there.
    sheet.clearMilestones();
    sheet.dispositions_.clear();
    sheet.scores_.clear();
    sheet.raceNumbers_.clear();

    in >> sheet.milestoneExperience_;

    const std::uint32_t nMilestones =
        persistence.readCount(in, minimumMilestoneBytes, perimpl::MAX_ELEMENTS, "milestone count");
    for (std::uint32_t i = 0; i < nMilestones && !in.failed(); ++i)
    {
        VLLogScenarioMilestone* pMilestone = nullptr;
        // The milestone goes straight into the map, not through addMilestone, which would add its
        // points a second time to the total just read.
        perReadOwnedPointer(in, pMilestone);
        // What came with the pointer is the sheet's, even from a failed read.
        if (pMilestone && !sheet.milestones_.try_emplace(pMilestone->identifier(), pMilestone).second)
            delete pMilestone;
        if (!in.failed() && !pMilestone)
            in.fail("VLLogScoreSheetImpl: a milestone is missing");
    }

    const std::uint32_t nDispositions =
        persistence.readCount(in, minimumDispositionBytes, perimpl::MAX_ELEMENTS, "disposition count");
    for (std::uint32_t i = 0; i < nDispositions && !in.failed(); ++i)
    {
        string first;
        string second;
        persistence.setRawMode(in, true);
        in >> first >> second;
        persistence.setRawMode(in, false);
        std::int32_t disposition = 0;
        perReadRaw(in, disposition);
        // Tested before the range check, so that a broken stream keeps its first error and no
        // half-read pair is stored.
        if (in.failed())
            break;
        if (disposition < 0 || disposition > static_cast<std::int32_t>(Disposition::SAME_RACE))
        {
            in.fail("VLLogScoreSheetImpl: unknown disposition");
            break;
        }
        sheet.dispositions_.insert_or_assign(VLLogRacePair(first, second), static_cast<Disposition>(disposition));
    }

    const std::uint32_t nScores = persistence.readCount(in, minimumScoreBytes, perimpl::MAX_ELEMENTS, "score count");
    for (std::uint32_t i = 0; i < nScores && !in.failed(); ++i)
    {
        string name;
        perReadRaw(in, name);
        VLLogScore score{PerConstructor{}};
        score.readBlock(in);
        // A score whose name or block failed to read is dropped; the entries before it stay in the
        // sheet.
        if (!in.failed())
            sheet.scores_.try_emplace(name, score);
    }

    perReadRaw(in, sheet.outcome_);
    if (!in.failed() && (sheet.outcome_ < 0 || sheet.outcome_ > 3))
        in.fail("VLLogScoreSheetImpl: unknown outcome");
    in >> sheet.conclusionStringId_;
}

std::ostream& operator<<(std::ostream& out, const VLLogScoreSheetImpl& sheet)
{
    out << "Milestones...\n";
    for (const auto& entry : sheet.milestones_)
        out << "  " << *entry.second;
    out << "\nDispositions...\n";
    for (const auto& [pair, disposition] : sheet.dispositions_)
    {
        out << "  " << pair << ": ";
        // A disposition without a name prints as an empty value, since streaming a null character
        // pointer is undefined.
        if (const char* pName = dispositionName(disposition))
            out << pName;
        out << '\n';
    }
    out << "\nScores...\n";
    for (const auto& entry : sheet.scores_)
        out << "  " << entry.second;
    return out << '\n';
}
