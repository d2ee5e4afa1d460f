#pragma once
// VLGuiActorCursorTarget: the cursor target of an actor, in the battle's id mapper under the
// actor's world id. Hovering an unselected actor highlights it (TEMPORARY_SELECTED) and makes the
// target the cursor-mode source; a right release orders onto the actor; every other key or button
// event goes through the translator "ActorCursorTarget" to processCommand. The target deletes
// itself when the actor is deleted (event 0), changes race (event 1, data 7) or dies (event 1,
// data 8); only the last two report a wizard's loss to the battle, since every actor's deletion
// at teardown also sends event 0.

#include "game/screens/ingame/cursormodesource.hpp"

#include "gui/cursortarget.hpp"
#include "world/observer.hpp"

#include <cstdint>

class VLGuiActorResource;
class VLGuiIngame;
class GuiW4dBoundedIdMapper;
class VLGuiCursorManager;
class VLGuiIngameScaffold;
class VLGuiResource;
class VLLogActor;
class W4dSubject;

class VLGuiActorCursorTarget : public GuiCursorTarget, public VLGuiCursorModeSource, public W4dObserver
{
public:
    // The commands of the translator "ActorCursorTarget".
    enum Command : std::int32_t
    {
        SELECT = 5,
        TOGGLE = 7,
        CAMERA_TO = 8,
        SELECT_KIND_ON_SCREEN = 9,
        TOGGLE_KIND_ON_SCREEN = 10
    };

    ~VLGuiActorCursorTarget() override;

    // Null once the actor has gone.
    VLLogActor* actor() const { return pActor_; }
    bool hasActor() const { return pActor_ != nullptr; }
    VLGuiIngameScaffold& scaffold() const { return *pScaffold_; }
    VLGuiActorResource& actorResource() const;

    std::int32_t cursorMode() override;
    bool beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t data) override;

protected:
    VLGuiActorCursorTarget(VLGuiIngameScaffold& scaffold, VLGuiIngame& battle, VLLogActor& actor);

    bool doProcessKeyEvent(const DevKeyEvent&) override { return false; }
    void cursorEntered() override;
    void cursorLeft() override;
    bool doProcessCursorKeyEvent(const DevKeyEvent& event) override;
    // True when consumed.
    virtual bool processCommand(std::int32_t id) = 0;

    VLGuiResource& resource() const;
    // The current camera jumps to the actor.
    void cameraToActor() const;

private:
    VLLogActor* pActor_;
    VLGuiIngameScaffold* pScaffold_;
    VLGuiIngame* pBattle_;
    std::uint32_t pickId_;
    // Kept for the destructor, which may run while the scaffold goes.
    GuiW4dBoundedIdMapper* pIdMapper_;
    VLGuiCursorManager* pCursorManager_;
};

// The local player's actors. After a command 9 or 10 (a double click) the next command does
// nothing: the double click's closing release must not undo what it selected.
class VLGuiPCActorCursorTarget : public VLGuiActorCursorTarget
{
public:
    VLGuiPCActorCursorTarget(VLGuiIngameScaffold& scaffold, VLGuiIngame& battle, VLLogActor& actor);
    ~VLGuiPCActorCursorTarget() override;

    string name() const override { return "VLGuiPCActorCursorTarget"; }

    // Shared by every such target, kept between battles.
    static bool doubleClickLatch();
    static void setDoubleClickLatch(bool latched);

protected:
    bool processCommand(std::int32_t id) override;
};

// Every other actor: allies', enemies', neutrals'. A foreign actor is examined, not selected.
class VLGuiNonPCActorCursorTarget : public VLGuiActorCursorTarget
{
public:
    VLGuiNonPCActorCursorTarget(VLGuiIngameScaffold& scaffold, VLGuiIngame& battle, VLLogActor& actor);
    ~VLGuiNonPCActorCursorTarget() override;

    string name() const override { return "VLGuiNonPCActorCursorTarget"; }

protected:
    bool processCommand(std::int32_t id) override;
};
