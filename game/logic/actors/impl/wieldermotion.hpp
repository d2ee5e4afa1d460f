#pragma once
// What the weapons ask of an actor's navigation body: its motion mode (0 on the ground, 1 in
// flight) and the mode it keeps for saving, and the body itself; an actor that is not a mobile
// actor has mode 0 and no body.

#include <cstdint>

class NavMobileActor;
class VLLogActor;

std::int32_t vlLogMotionModeOf(const VLLogActor& actor);
// The held mode while one is held, else the current one.
std::int32_t vlLogMotionModeForSaving(const VLLogActor& actor);
NavMobileActor* vlLogNavigationBodyOf(VLLogActor& actor);
