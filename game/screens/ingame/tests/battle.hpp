#pragma once
// Greenvale's battle (models/planets/greenvale/battle.scn: the wizard of law with six goblins and
// two archers before the gate, the wizard of chaos with six goblins and two wolves in the yard)
// loaded into the logic inside a screen test's child, on tools/battle's world over the game GUI's
// display. The test's copy of the scenario may add lines; it is read from disk, the packed archive
// off while the battle lives. Law is the local race; this computer drives both. Nothing of it is
// drawn. Destroying it tears the battle down.

#include "tools/battle/battleworld.hpp"

#include "containers/pvector.hpp"

#include <string>
#include <string_view>
#include <vector>

class VLLogActor;
class VLLogWizard;
class W4dScene;

namespace ingametest
{
class Battle
{
public:
    // The test fails when the scenario does not load.
    explicit Battle(const std::string& extraLines = "");
    ~Battle();
    Battle(const Battle&) = delete;
    Battle& operator=(const Battle&) = delete;

    bool loaded() const { return loaded_; }
    std::int32_t law() const { return law_; }
    std::int32_t chaos() const { return chaos_; }
    // The race's actors of the class, in the race's order.
    static std::vector<VLLogActor*> actors(std::int32_t race, std::string_view className);
    static VLLogWizard& wizard(std::int32_t race);
    W4dScene& scene() const { return world_.scene(); }

private:
    battle::World world_;
    bool archive_;
    bool loaded_ = false;
    std::int32_t law_ = 0;
    std::int32_t chaos_ = 0;
};
} // namespace ingametest
