#include "game/logic/scenario/avoidancearea.hpp"

#include <algorithm>

VLLogAvoidanceAreaI::VLLogAvoidanceAreaI(const string& name, const MexPoint2d& centre, float radius, float height,
                                         float secondValue, Races* pRacesNotUsing)
    : name_(name), centre_(centre), radius_(radius), height_(height), secondValue_(secondValue),
      pRacesNotUsing_(pRacesNotUsing ? pRacesNotUsing : new Races)
{
}

VLLogAvoidanceAreaI::~VLLogAvoidanceAreaI()
{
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
