#pragma once
// VLLogIRaceThreatEntry: one enemy wizard as a threat to a race, a value made anew at every
// rethink. The actors asked to answer it read the wizard through actor.

#include <cstdint>

class VLLogActor;

class VLLogIRaceThreatEntry
{
public:
    VLLogIRaceThreatEntry(std::int32_t race, VLLogActor* pWizard) : race_(race), pWizard_(pWizard) {}
    virtual ~VLLogIRaceThreatEntry() = default;
    VLLogIRaceThreatEntry(const VLLogIRaceThreatEntry&) = default;
    VLLogIRaceThreatEntry& operator=(const VLLogIRaceThreatEntry&) = default;

    std::int32_t race() const { return race_; }
    VLLogActor& actor() const { return *pWizard_; }

private:
    std::int32_t race_;
    VLLogActor* pWizard_;
};
