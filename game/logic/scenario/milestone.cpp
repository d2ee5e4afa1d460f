/*
 * Builds, saves, loads and prints one milestone. The PerConstructor constructor leaves the member
 * defaults (text id 0, experience 0, not completed) for perRead to overwrite.
 */
#include "game/logic/scenario/milestone.hpp"

#include <ostream>

VLLogScenarioMilestone::VLLogScenarioMilestone(const string& identifier, std::uint32_t textId, std::int32_t experience)
    : identifier_(identifier), textId_(textId), experience_(experience)
{
}

VLLogScenarioMilestone::VLLogScenarioMilestone(PerConstructor) {}

void perWrite(PerOstream& out, const VLLogScenarioMilestone& milestone)
{
    // perRead takes the fields in this same order; changing one side alone would misread saved
    // games.
    out << milestone.identifier_ << milestone.textId_ << milestone.experience_ << milestone.completed_;
}

void perRead(PerIstream& in, VLLogScenarioMilestone& milestone)
{
    in >> milestone.identifier_ >> milestone.textId_ >> milestone.experience_ >> milestone.completed_;
}

std::ostream& operator<<(std::ostream& out, const VLLogScenarioMilestone& milestone)
{
    return out << "VLLogScenarioMilestone: '" << milestone.identifier_ << "' (IDS = " << milestone.textId_ << ") "
               << milestone.experience_ << "xp " << (milestone.completed_ ? "[completed]" : "[not completed]") << '\n';
}
