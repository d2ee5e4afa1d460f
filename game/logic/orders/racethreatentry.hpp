#pragma once
// VLLogIRaceThreatEntry: one enemy wizard as a threat to a race, a value made anew at every
// think of the race (VLLogIRaceThreatResponder) and dropped at its end. The actors asked to answer
// it read the wizard through actor. Acting withdraws the reservations made against the wizard at
// the last answer; then, while the race sees the wizard and less than 300 of military value is
// attacking it, the nearest actor of the race that can answer raises a force against it.
//
// Military values are summed as 32-bit floats. Main thread only.

#include <cstdint>

class VLLogActor;

class VLLogIRaceThreatEntry
{
public:
    // Military value that a race wants attacking each enemy wizard it sees.
    static constexpr float wantedStrength = 300.0f;
    // Reach of the search for an answering actor, from the wizard.
    static constexpr float searchRadius = 9999.0f;

    VLLogIRaceThreatEntry(std::int32_t race, VLLogActor* pWizard) : race_(race), pWizard_(pWizard) {}
    virtual ~VLLogIRaceThreatEntry() = default;
    VLLogIRaceThreatEntry(const VLLogIRaceThreatEntry&) = default;
    VLLogIRaceThreatEntry& operator=(const VLLogIRaceThreatEntry&) = default;

    std::int32_t race() const { return race_; }
    VLLogActor& actor() const { return *pWizard_; }

    // The reservations against the wizard go; then, when the race sees it, reinforce.
    void act() const;
    void releaseReservations() const;
    // raiseForce with 300 less the engaged strength, when that is above 0.
    void reinforce() const;
    // The military value of the race's mobile actors whose orders hold an attack on the wizard.
    float engagedStrength() const;
    // The race's actors from the wizard outwards, under a fresh zone-scan stamp: the first that is
    // neither a wizard nor already stamped and that can answer raises a force of the need; the
    // actors passed over are stamped, the answering one only when its force met the need.
    void raiseForce(float need) const;

    bool operator==(const VLLogIRaceThreatEntry& other) const = default;

private:
    std::int32_t race_;
    VLLogActor* pWizard_;
};
