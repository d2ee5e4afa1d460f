#pragma once
// VLLogAvoidanceAreaI: a named circle of the battlefield that mobile actors keep out of, unless
// their race is listed as not using it. This part holds the description: name, centre, radius,
// height, the value handed on to the navigation area, and the races not using it (each at most
// once when changed through enableForRace and disableForRace). The keeping-out is done by a
// navigation avoidance area that the area owns and makes anew at every rebuild, exempting the
// races of its list; it is not saved, and a loaded area has none until restore. The navigation
// space deletes its areas at its end: before it goes, every area lets go of its own
// (releaseNavigationArea).

#include "containers/string.hpp"
#include "containers/vector.hpp"
#include "maths/point2d.hpp"
#include "persistence/persistence.hpp"

#include <cstdint>

class NavAvoidanceArea;

class VLLogAvoidanceAreaI
{
public:
    using Races = ctl_vector<std::int32_t>;

    // Takes the list of races, then rebuilds.
    VLLogAvoidanceAreaI(const string& name, const MexPoint2d& centre, float radius, float height, float secondValue,
                        Races* pRacesNotUsing);
    explicit VLLogAvoidanceAreaI(PerConstructor);
    // Deletes the list and the navigation area.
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

    // The navigation area made anew on the scenario's navigation space (none without one), the
    // races of the list passing it.
    void rebuild();
    // After a load.
    void restore() { rebuild(); }
    // Forgets the navigation area without deleting it: its space is going and deletes it.
    void releaseNavigationArea() { pNavigationArea_ = nullptr; }
    bool hasNavigationArea() const { return pNavigationArea_ != nullptr; }
    NavAvoidanceArea& navigationArea() const { return *pNavigationArea_; }

    static const char* perClassName() { return "VLLogAvoidanceAreaI"; }
    friend void perWrite(PerOstream& out, const VLLogAvoidanceAreaI& area);
    // Races outside 0 to 8 are dropped with a warning.
    friend void perRead(PerIstream& in, VLLogAvoidanceAreaI& area);

private:
    string name_;
    MexPoint2d centre_;
    float radius_;
    float height_;
    float secondValue_;
    // Owned.
    Races* pRacesNotUsing_;
    // Owned; null until rebuilt.
    NavAvoidanceArea* pNavigationArea_ = nullptr;
};
