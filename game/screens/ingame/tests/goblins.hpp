#pragma once
// A skirmish with goblins of both races inside a screen test's child: law the player (its wizard
// with three goblins about it), chaos the computer (two goblins close by, its wizard further
// off), an apple on open grass, one life each. The battle is built by VLGuiIngame as the quick
// battle enters it, its scaffold active and updated every frame, the simulation slowed so that
// nobody walks far while the pointer looks for them. Destroying it tears the battle down.

#include "game/logic/scenario/cast.hpp"
#include "game/logic/scenario/scoresheet.hpp"

#include "game/screens/core/tests/screenapp.hpp"

#include "maths/point2d.hpp"
#include "maths/point3d.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class VLGuiActorResource;
class VLGuiIngame;
class VLGuiIngameCommandGroup;
class VLGuiIngameScaffold;
class VLLogActor;
class VLLogWizard;

namespace ingametest
{
class GoblinBattle
{
public:
    GoblinBattle();
    // The same set-up over another scenario of the two races, written to the file first; the
    // scenario may name more computer races after them, of law's wizard class, one life each.
    GoblinBattle(const char* pScenarioFile, const char* pScenarioText, const std::vector<const char*>& moreRaces = {});
    ~GoblinBattle();
    GoblinBattle(const GoblinBattle&) = delete;
    GoblinBattle& operator=(const GoblinBattle&) = delete;

    VLGuiIngame& battle() const { return *pBattle_; }
    VLGuiIngameScaffold& scaffold() const;
    VLGuiIngameCommandGroup& group() const;
    VLGuiActorResource& selection() const;

    // The race's goblins, in the race's order.
    static std::vector<VLLogActor*> goblins(std::int32_t race);
    // The race's wizard; the test fails without one.
    static VLLogWizard& wizard(std::int32_t race);
    // The window pixel of a world point through the battle's camera.
    MexPoint2d screenOf(const MexPoint3d& point) const;
    // The window pixel of the middle of the actor's body.
    MexPoint2d screenOf(const VLLogActor& actor) const;
    // Moves the pointer about the actor until it hovers the actor's target; that pixel, or none.
    std::optional<MexPoint2d> pointerOver(screentest::ScreenApp& app, VLLogActor& actor) const;
    // Moves the pointer over the view, from the middle out, until it hovers the ground and the test
    // (when given) holds; that pixel, or none. Bodies stand in the way of some pixels.
    std::optional<MexPoint2d> pointerOverGround(screentest::ScreenApp& app, const std::function<bool()>& also = {}) const;

private:
    VLLogCastOfCharacters cast_;
    VLLogScoreSheet sheet_;
    std::unique_ptr<VLGuiIngame> pBattle_;
    screentest::FrameResponder running_;
};
} // namespace ingametest
