/*
 * Pauses or resumes the simulation clock, the optional real-time source and the battle's resources
 * in one call; each clock's state is tested first, so repeating a call leaves it alone.
 */
#include "game/screens/ingame/battlepause.hpp"

#include "game/screens/ingame/ingame.hpp"

#include "simulation/manager.hpp"
#include "simulation/pausablerealtimesource.hpp"
#include "simulation/simtime.hpp"

void vlGuiPauseBattle(VLGuiIngame& battle, bool paused, PhysPausableRealTimeSource* pRealTime)
{
    SimTime& clock = SimManager::instance().simTime();
    if (paused)
    {
        if (!clock.isPaused())
            clock.pause();
        if (pRealTime && !pRealTime->isPaused())
            pRealTime->pause();
        // The resources are told on every call, with no such test.
        battle.suspendResources();
    }
    else
    {
        if (clock.isPaused())
        {
            clock.resume();
            SimManager::instance().advanceTime();
        }
        if (pRealTime && pRealTime->isPaused())
            pRealTime->resume();
        battle.resumeResources();
    }
}
