#pragma once
// VLLogSquad: one of a race's ten numbered groups of actors (0 to 9), which a player fills from
// the selection and recalls. Each member lists the squad among its own (VLLogActor::squads), and
// only members do. Adding a member twice or removing a non-member changes nothing.
//
// Saved under "VLLogSquad" as a pointer to its "VLLogSquadImpl": the members as a "ctl_pvector"
// object (the count as 4 raw bytes, then each as a VLLogActor pointer), the number as a framed
// "unsigned int", then the owner as a VLLogSquad pointer. Main thread only.

#include "containers/pvector.hpp"
#include "persistence/persistence.hpp"

#include <cstdint>
#include <iosfwd>

class VLLogActor;
class VLLogSquadImpl;

class VLLogSquad
{
public:
    explicit VLLogSquad(std::uint32_t number);
    // The implementation comes from reading.
    explicit VLLogSquad(PerConstructor);
    // Removes every member first (as clear).
    ~VLLogSquad();
    VLLogSquad(const VLLogSquad&) = delete;
    VLLogSquad& operator=(const VLLogSquad&) = delete;

    // Adds the actor at the end and to the actor's squads.
    void setMode(VLLogActor* pActor);
    // The actor drops the squad, then leaves the members; the later members keep their order.
    void remove(VLLogActor* pActor);
    // Removes the last member until none is left.
    void clear();
    // Empties the members without telling them, for members that went first (those of a failed
    // read, which the squad's own list may not match).
    void forgetMembers();
    bool contains(const VLLogActor* pActor) const;
    const ctl_pvector<VLLogActor>& members() const;
    std::uint32_t number() const;

    static const char* perClassName() { return "VLLogSquad"; }
    friend void perWrite(PerOstream& out, const VLLogSquad& squad);
    friend void perRead(PerIstream& in, VLLogSquad& squad);
    friend std::ostream& operator<<(std::ostream& out, const VLLogSquad& squad);

private:
    VLLogSquadImpl* pImpl_;
};
