#pragma once
// VLLogNavRaceHandler: the logic's side of the navigation space's race relations. Navigation asks
// it whether one actor may see another and tells it when an entity comes into or goes out of a
// race's sight; only the local race's view is shown, by fading entities in and out with the
// animations "LOSFadeIn" and "LOSFadeOut" of the model "losanimations".
//
// canSee is true unless both world ids name actors, false when the observed actor's simulation
// actor is inactive. An invisible mobile actor watched by a mobile one is seen by all when it was
// hit or attacked within 2.0 s of simulation time; otherwise within the larger of 2.0 and its
// class's detection range (none when its class is visible only in combat or it carries the
// invisibility enchantment, unless it stands on a place of power), or within the observer class's
// override when that is larger. A wizard that comes into the local race's sight raises an alert of
// kind 0. The fades of actors and places of power join as those classes give their parts. Game
// thread only.

#include "navigation/racerelations.hpp"

#include <cstdint>

class VLLogActor;
class W4dEntity;

class VLLogNavRaceHandler : public NavRaceRelations
{
public:
    // What an entity's owner keeps of its fade.
    enum FadeState : std::int32_t
    {
        NO_FADE = 0,
        FADING_IN = 1,
        FADING_OUT = 2
    };

    VLLogNavRaceHandler();
    ~VLLogNavRaceHandler() override;

    bool canSee(NavLogicObject target, NavLogicObject observer) override;
    // Nothing unless the race is the local race.
    void seenChanged(NavLogicObject object, bool lostSight, const std::int32_t& race) override;

    // Starts the fade that fits the new visibility (continuing from the transparency an opposite
    // fade had reached) and answers the seconds left until the current fade ends. Without both
    // animations the entity is shown or hidden at once and 0 is answered. The animations are
    // looked up at the first call of the program run only.
    static double updateVisibility(W4dEntity& entity, bool hidden, std::int32_t& state, double& start);
    // An actor registers with the world or rejoins it after a load: its entity is hidden when the
    // local race does not see it (nothing without a local race).
    void addActor(VLLogActor& actor);
    // Hides the entity when not visible; showing it is left to the fades.
    static void showEntity(W4dEntity& entity, bool visible);
};
