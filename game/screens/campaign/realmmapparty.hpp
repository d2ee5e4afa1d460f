#pragma once
// VLGuiRealmMapParty: the player's wizard and party on the realm map: a figure of each one's
// wizard or creature class on the landscape with a navigation body in the realm map's space. The
// leader (the player character) walks where it is sent; the members follow it, and start behind
// it at the sum of both interaction clearances, or at the nearest free place to that spot. Every
// body plays "Stand" while it stands.
//
// Each figure's entity has as client data the next figure number of the run (1, 2, ... never
// reset; past 65,535 it starts again at 1, as the navigation space takes it in 16 bits): the
// leader's is its identity, which the locators' trigger zones are armed with. The party attaches
// itself to the world view for its life.

#include "containers/string.hpp"
#include "containers/vector.hpp"

#include <cstdint>
#include <memory>

class LevelInGame;
class MexPoint2d;
class MexPoint3d;
class NavManager;
class NavMobileActor;
class VLGuiRealmMapNavWorld;
class VLGuiStandAnimationPlayer;
class VLLogCastOfCharacters;
class VLLogScoreSheet;
class VLPhysMobileActor;

class VLGuiRealmMapParty
{
public:
    // The leader at the start point (its height the terrain's), the party members of the cast
    // (those whose disposition on the sheet is party member; none without a sheet) behind it.
    VLGuiRealmMapParty(VLGuiRealmMapNavWorld& world, NavManager& space, LevelInGame& level,
                       const VLLogCastOfCharacters& cast, const VLLogScoreSheet* pSheet, const MexPoint2d& start);
    ~VLGuiRealmMapParty();
    VLGuiRealmMapParty(const VLGuiRealmMapParty&) = delete;
    VLGuiRealmMapParty& operator=(const VLGuiRealmMapParty&) = delete;

    // The leader walks to the point; the members follow it.
    void moveTo(const MexPoint3d& point);
    // The leader stops and drops its destination; the members go on following.
    void stop();
    // The stand animations, leader first.
    void update();

    MexPoint3d leaderPosition() const;
    // The top of the leader's bounding volume less its bottom.
    float leaderHeight() const;
    std::uint32_t leaderIdentity() const;

    NavMobileActor& leaderBody() const { return *pLeaderBody_; }
    std::size_t memberCount() const { return memberBodies_.size(); }
    NavMobileActor& memberBody(std::size_t index) const { return *memberBodies_[index]; }
    const VLGuiStandAnimationPlayer& standPlayer(std::size_t index) const { return *standPlayers_[index]; }
    // The body whose figure has the number; null for none.
    NavMobileActor* bodyOfIdentity(std::uint32_t identity) const;

    // The number the next figure takes.
    static std::uint32_t nextFigureNumber();

private:
    struct Figure;

    std::unique_ptr<Figure> makeFigure(const string& className, const MexPoint3d& at, int value);
    std::unique_ptr<NavMobileActor> makeBody(const Figure& figure);

    VLGuiRealmMapNavWorld& world_;
    NavManager& space_;
    LevelInGame& level_;
    std::unique_ptr<Figure> pLeader_;
    std::unique_ptr<NavMobileActor> pLeaderBody_;
    ctl_vector<std::unique_ptr<Figure>> members_;
    ctl_vector<std::unique_ptr<NavMobileActor>> memberBodies_;
    ctl_vector<std::unique_ptr<VLGuiStandAnimationPlayer>> standPlayers_;
};
