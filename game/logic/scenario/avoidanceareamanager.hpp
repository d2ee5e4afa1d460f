#pragma once
// VLLogAvoidanceAreaManagerI: the avoidance areas of the running scenario, in the order they were
// added. It owns them: deleting the manager deletes every area it still holds, while clear only
// forgets them. Main thread only.

#include "containers/pvector.hpp"
#include "persistence/persistence.hpp"

#include <iosfwd>
#include <string_view>

class VLLogAvoidanceAreaI;

class VLLogAvoidanceAreaManagerI
{
public:
    VLLogAvoidanceAreaManagerI();
    ~VLLogAvoidanceAreaManagerI();
    VLLogAvoidanceAreaManagerI(const VLLogAvoidanceAreaManagerI&) = delete;
    VLLogAvoidanceAreaManagerI& operator=(const VLLogAvoidanceAreaManagerI&) = delete;

    // Owned from then on.
    void add(VLLogAvoidanceAreaI* pArea);
    // The first area of exactly that name; null when none.
    VLLogAvoidanceAreaI* findByName(std::string_view name) const;
    const ctl_pvector<VLLogAvoidanceAreaI>& areas() const { return areas_; }
    // Forgets every area without deleting it.
    void clear();
    // Deletes every area.
    void deleteAreas();
    // Every area's navigation area made again, in order (after a load).
    void restoreAll();
    // Every area lets go of its navigation area, which its going space deletes.
    void releaseNavigationAreas();

    static const char* perClassName() { return "VLLogAvoidanceAreaManagerI"; }
    friend void perWrite(PerOstream& out, const VLLogAvoidanceAreaManagerI& manager);
    // A null area fails the read.
    friend void perRead(PerIstream& in, VLLogAvoidanceAreaManagerI& manager);

    // "VLLogAvoidanceAreaManagerI <address> start", the names of the areas, and the end line.
    friend std::ostream& operator<<(std::ostream& out, const VLLogAvoidanceAreaManagerI& manager);

private:
    ctl_pvector<VLLogAvoidanceAreaI> areas_;
};
