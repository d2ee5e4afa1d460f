/*
 * Keeps the description of an avoidance circle and turns it into an area on the scenario's
 * navigation space. A new object builds that area in its constructor, while a loaded one is made
 * empty, filled by perRead and given its area by restore. The race list is turned into a bit mask
 * only in rebuild, so a change through enableForRace or disableForRace reaches the navigation area
 * at the next rebuild.
 */
#include "game/logic/scenario/avoidancearea.hpp"

#include "game/logic/scenario/scenario.hpp"

#include "base/usererror.hpp"
#include "navigation/avoidancearea.hpp"
#include "navigation/racefilter.hpp"
#include "persistence/string.hpp"
#include "persistence/vector.hpp"

#include <algorithm>
#include <cmath>
#include <ostream>

namespace
{
constexpr std::int32_t nRaces = 9;
} // namespace

// A null list is replaced by an empty one, because the other methods dereference the list without
// a check.
VLLogAvoidanceAreaI::VLLogAvoidanceAreaI(const string& name, const MexPoint2d& centre, float radius, float height,
                                         float secondValue, Races* pRacesNotUsing)
    : name_(name), centre_(centre), radius_(radius), height_(height), secondValue_(secondValue),
      pRacesNotUsing_(pRacesNotUsing ? pRacesNotUsing : new Races)
{
    rebuild();
}

// The list stays null until perRead fills it, so only reading or destruction may come next.
VLLogAvoidanceAreaI::VLLogAvoidanceAreaI(PerConstructor)
    : radius_(0.0f), height_(0.0f), secondValue_(0.0f), pRacesNotUsing_(nullptr)
{
}

VLLogAvoidanceAreaI::~VLLogAvoidanceAreaI()
{
    // Null after releaseNavigationArea, which makes this delete do nothing and leaves the object
    // to its space.
    delete pNavigationArea_;
    delete pRacesNotUsing_;
}

void VLLogAvoidanceAreaI::enableForRace(std::int32_t race)
{
    const auto found = std::find(pRacesNotUsing_->begin(), pRacesNotUsing_->end(), race);
    if (found != pRacesNotUsing_->end())
        pRacesNotUsing_->erase(found);
}

void VLLogAvoidanceAreaI::disableForRace(std::int32_t race)
{
    if (std::find(pRacesNotUsing_->begin(), pRacesNotUsing_->end(), race) == pRacesNotUsing_->end())
        pRacesNotUsing_->push_back(race);
}

void VLLogAvoidanceAreaI::rebuild()
{
    delete pNavigationArea_;
    // Nulled before the early return, so a scenario without navigation leaves no dangling pointer.
    pNavigationArea_ = nullptr;
    const VLLogScenario& scenario = VLLogScenario::instance();
    if (!scenario.hasNavigation())
        return;
    pNavigationArea_ = new NavAvoidanceArea(scenario.navigation(), centre_, radius_, height_, secondValue_);
    std::uint32_t mask = 0;
    // Sets one bit per exempt race: races 1 and 3 give 2 + 8 = 10. The range test is needed
    // because shifting a 32-bit value by a negative count or by 32 or more is undefined.
    for (const std::int32_t race : *pRacesNotUsing_)
        if (race >= 0 && race < 32)
            mask |= 1u << static_cast<std::uint32_t>(race);
    pNavigationArea_->setExemption(CtlCountedPtr<NavRaceFilter>(new NavRaceMaskFilter(NavRaceMask(mask))));
}

void perWrite(PerOstream& out, const VLLogAvoidanceAreaI& area)
{
    out << area.name_ << area.centre_ << area.radius_ << area.height_ << area.secondValue_ << area.pRacesNotUsing_;
}

void perRead(PerIstream& in, VLLogAvoidanceAreaI& area)
{
    in >> area.name_ >> area.centre_ >> area.radius_ >> area.height_ >> area.secondValue_;
    perReadOwnedPointer(in, area.pRacesNotUsing_);
    if (in.failed())
        return;
    // The list is checked first because the loop below dereferences it. The finite tests are
    // separate from the sign test because a NaN radius would pass the comparison with 0.
    if (!area.pRacesNotUsing_)
        in.fail("a saved avoidance area lacks its list of races");
    else if (!std::isfinite(area.centre_.x()) || !std::isfinite(area.centre_.y()) || !std::isfinite(area.radius_) ||
             !std::isfinite(area.height_) || !std::isfinite(area.secondValue_) || area.radius_ < 0.0f)
        in.fail("a saved avoidance area's circle is not finite");
    if (in.failed())
        return;
    VLLogAvoidanceAreaI::Races& races = *area.pRacesNotUsing_;
    // The iterator advances only past kept entries, since erase already returns the next one. A
    // list of 2, 9, 4 becomes 2, 4 with one warning; the warning is written before the erase,
    // while the entry can still be read.
    for (auto it = races.begin(); it != races.end();)
    {
        if (*it >= 0 && *it < nRaces)
        {
            ++it;
            continue;
        }
        BaseUserError& errors = BaseUserError::instance();
        errors.setErrorType(BaseUserError::WARNING);
        errors.stream() << "the saved avoidance area \"" << area.name_ << "\" names race " << *it
                        << ", not 0 to 8: dropped" << std::endl;
        it = races.erase(it);
    }
}
