#pragma once
// VLLogIRaceThreatResponder: a computer race's answer to the enemy wizards, one per AI race (the
// race makes it at its first think and keeps it). It lists the wizards of the races it is at war
// with, weakest first by military value (32-bit floats; equal values by race number), and lets
// each act as a VLLogIRaceThreatEntry. Nothing happens while the scenario is frozen.
//
// Clocks: none of its own; it runs in the race's thinks (each second of simulation time for an AI
// race) and keeps nothing between them. Main thread only.

#include "game/logic/orders/racethreatentry.hpp"

#include "containers/vector.hpp"

#include <cstdint>

class VLLogIRaceThreatResponder
{
public:
    explicit VLLogIRaceThreatResponder(std::int32_t race);

    std::int32_t race() const { return race_; }
    // Unless the scenario is frozen, every ranked entry acts in turn.
    void respond() const;
    // An entry for the wizard of each race toward which this race is ENEMY, ascending by the
    // wizard's military value, equal values by race number.
    ctl_vector<VLLogIRaceThreatEntry> rankedThreats() const;

private:
    std::int32_t race_;
};
