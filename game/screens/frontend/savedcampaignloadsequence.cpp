/*
 * Supplies the weighted steps by which a campaign load reports its progress, reusing the stored
 * sequence when the repository has one under the same name and version.
 */
#include "game/screens/frontend/savedcampaignloadsequence.hpp"

#include "game/screens/core/guimanager.hpp"

#include "base/tasks/progresstask.hpp"
#include "base/tasks/progresstaskrepository.hpp"
#include "base/tasks/progresstasksequence.hpp"

BaseProgressTaskSequence& savedCampaignLoadSequence(bool battleInProgress)
{
    // The two step lists need names of their own, or a load with a battle could be handed the
    // short list.
    const char* name = battleInProgress ? "Load_Saved_Campaign_With_Ingame" : "Load_Saved_Campaign";
    constexpr unsigned version = 2;
    BaseProgressTaskRepository& repository = VLGuiManager::instance().progressData();
    if (repository.hasSequence(name, version))
        return *repository.sequence(name, version);
    const struct
    {
        const char* name;
        double multiplier;
        bool always;
    } steps[] = {{"Read_Headers", 0.1, true},
                 {"Read_Campaign_NonIngame_Variable", 1.0, true},
                 {"Read_VLGuiPersistence", 1.0, false},
                 {"Create_IngameScaffold", 0.1, false},
                 {"Create_Terrain", 1.0, false},
                 {"Create_Environment", 0.1, false},
                 {"Play_CD", 0.1, false},
                 {"Assign_GameData", 0.5, false},
                 {"Read_VLLogPersistence", 0.1, false},
                 {"Post_persistence", 0.1, false}};
    auto* pSequence = new BaseProgressTaskSequence(name, version);
    // Without a battle only the two steps marked always go in, with multipliers 0.1 and 1.0. With
    // one all ten do, and their multipliers add up to 4.1.
    for (const auto& step : steps)
        if (step.always || battleInProgress)
            pSequence->addTask(new BaseProgressTask(step.name, step.multiplier));
    repository.addSequence(pSequence);
    return *pSequence;
}
