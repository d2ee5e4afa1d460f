#pragma once
// VLLogAvoidanceAreaI: a named circle of the battlefield that mobile actors keep out of, unless
// their race is listed as not using it. This part holds the description: name, centre, radius,
// height, the value handed on to the navigation area, and the races not using it (each at most
// once when changed through enableForRace and disableForRace).

#include "containers/string.hpp"
#include "containers/vector.hpp"
#include "maths/point2d.hpp"

#include <cstdint>

class VLLogAvoidanceAreaI
{
public:
    using Races = ctl_vector<std::int32_t>;

    // Takes the list of races.
    VLLogAvoidanceAreaI(const string& name, const MexPoint2d& centre, float radius, float height, float secondValue,
                        Races* pRacesNotUsing);
    ~VLLogAvoidanceAreaI();
    VLLogAvoidanceAreaI(const VLLogAvoidanceAreaI&) = delete;
    VLLogAvoidanceAreaI& operator=(const VLLogAvoidanceAreaI&) = delete;

    const string& name() const { return name_; }
    const MexPoint2d& centre() const { return centre_; }
    float radius() const { return radius_; }
    float height() const { return height_; }
    float secondValue() const { return secondValue_; }
    const Races& racesNotUsing() const { return *pRacesNotUsing_; }

    // Takes the first entry of the race out of the list; nothing when absent.
    void enableForRace(std::int32_t race);
    // Appends the race when it is not in the list.
    void disableForRace(std::int32_t race);

private:
    string name_;
    MexPoint2d centre_;
    float radius_;
    float height_;
    float secondValue_;
    // Owned.
    Races* pRacesNotUsing_;
};
