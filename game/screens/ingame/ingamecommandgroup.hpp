#pragma once
// VLGuiIngameCommandGroup: the input of the battle screen. Its battle layer picks in the battle
// scene through the terrain tracker mapper, whose id mapper (the scenario's world-id limit) names
// the targets of actors, hand-held objects and corpses; layers added later (the heads-up display)
// are asked first. Entities of the battle scene are hit-tested as the logic tests its actors.
//
// Keys that nothing on the screen consumed: a digit (scan codes 2 to 11, the keys 1 to 9 and 0)
// works on the local race's group of that number on its release or double click, never on its
// press, by the modifiers held (Ctrl and Shift extend, Ctrl assigns, Shift and Alt add and
// centre, Shift adds, Alt selects and centres, none selects); then the translator
// "GlobalCommands" names the battle's command. A command outside the battle's table is not
// consumed, whatever the digit did.
//
// The scanner map, while registered, is asked for the pointer first. The battle's rubber band
// registers itself while it lives; command 2 begins it (adding to the
// selection while Shift is held), and leaving the battle screen cancels it.

#include "gui/w4dflexicommandgroup.hpp"

#include <cstdint>
#include <iosfwd>
#include <memory>

class GuiAutoTabNavigator;
class GuiW4dBoundedIdMapper;
class VLGuiActorResource;
class VLGuiCursorManager;
class VLGuiIngame;
class VLGuiIngameCommandGroupImpl;
class VLGuiResourceManager;
class VLGuiRubberBand;
class VLGuiScannerMap;
class VLGuiTerrainTrackerMapper;

class VLGuiIngameCommandGroup : public GuiW4dFlexiCommandGroup
{
public:
    // The battle's commands, as the translator "GlobalCommands" names them.
    enum Command : std::int32_t
    {
        MAIN_MENU = 1,
        RUBBER_BAND = 2,
        HURT_SELECTION = 9,
        QUICK_SAVE = 12,
        QUICK_LOAD = 13,
        NOTHING = 20,
        PAUSE = 21,
        ESCAPE_MENU = 22,
        HIDE_HEADS_UP = 35,
        PREVIOUS_ACTOR = 38,
        NEXT_ACTOR = 39,
        CENTRE_ON_PREVIOUS = 40,
        CENTRE_ON_NEXT = 41,
        CLEAR_SELECTION = 42,
        STOP_SELECTION = 43,
        SELECT_ALL = 44,
        SELECT_WIZARD = 45,
        SHOW_HEADS_UP = 46,
        NEXT_PLACE_OF_POWER = 47,
        TOGGLE_FOLLOW = 48,
        SELECT_ON_SCREEN = 49,
        RESELECT_SPELL = 50,
        CHAT_1 = 51,
        CHAT_2 = 52,
        CHAT_3 = 53,
        PREVIOUS_PLACE_OF_POWER = 54,
        NEXT_CAMERA = 56,
        SWITCH_CAMERA = 65,
        TOGGLE_LEAGUE_TABLE = 66
    };

    VLGuiIngameCommandGroup(VLGuiIngame& battle, VLGuiCursorManager& cursorManager, W4dScene& viewport);
    // The actor resource, then the resource manager, then the group's handlers and layers.
    ~VLGuiIngameCommandGroup() override;

    string name() const override { return "VLGuiIngameCommandGroup"; }

    GuiAutoTabNavigator& navigator() const;
    GuiW4dBoundedIdMapper& idMapper() const;
    VLGuiTerrainTrackerMapper& terrainTrackerMapper() const;
    VLGuiResourceManager& resourceManager() const;
    VLGuiActorResource& actorResource() const;

    void setRubberBand(VLGuiRubberBand* pBand);
    // Only the band registered.
    void clearRubberBand(VLGuiRubberBand* pBand);
    // Null when none is registered.
    VLGuiRubberBand* rubberBand() const;
    // A registered band that is pressed or dragging is cancelled.
    void cancelRubberBand();

    // Asked for the pointer before any picking while registered.
    void setScannerMap(VLGuiScannerMap* pMap);
    // Only the map registered.
    void clearScannerMap(VLGuiScannerMap* pMap);
    VLGuiScannerMap* scannerMap() const;

    friend std::ostream& operator<<(std::ostream& out, const VLGuiIngameCommandGroup& group);

protected:
    // The battle cursor shown while the group is active, hidden while not; an active rubber band
    // is cancelled when the group is left.
    void activated() override;
    void deactivated() override;
    bool unhandledKeyEvent(const DevKeyEvent& event, bool& playSound) override;
    bool unhandledCharEvent(const DevCharEvent& event, bool& playSound) override;
    bool findCursorTarget(GuiCursorTarget*& pTarget, const GuiCursor& cursor) override;
    void intersectionTester(W4dScene* pScene, W4dIntersectionTester** ppTester) override;

private:
    bool groupKey(const DevKeyEvent& event);
    // False for an id outside the table.
    bool doCommand(std::int32_t id);

    std::unique_ptr<VLGuiIngameCommandGroupImpl> pImpl_;
};
