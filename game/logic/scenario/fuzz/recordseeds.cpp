// recordseeds <folder> [<world folder>]: writes the saved forms of a few scenario records into the
// folder as seeds of the records harness's corpus, each behind the byte that chooses its reader: a
// quick battle's set-up record, an empty and a full score sheet, a cast of three with a player
// character and two on stage, a race-name entry and a race score. With a second folder, seeds of
// the world harness go there: a new race, a race with its type, dispositions, amble points and a
// brainless controller, and an empty squad.

#include "game/logic/scenario/cast.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/scenario/controller.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/milestone.hpp"
#include "game/logic/scenario/process.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/racedata.hpp"
#include "game/logic/scenario/score.hpp"
#include "game/logic/scenario/scoresheet.hpp"
#include "game/logic/scenario/squad.hpp"

#include "persistence/persistence.hpp"
#include "system/metafile.hpp"
#include "testsupport/fuzzsupport.hpp"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace
{
std::filesystem::path folder;

template <class T>
void seed(const char* name, std::uint8_t kind, const T& value)
{
    std::ostringstream target(std::ios::binary);
    {
        PerOstream out(target);
        out << value;
    }
    std::ofstream file(folder / name, std::ios::binary);
    file.put(static_cast<char>(kind));
    file << target.str();
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3)
    {
        std::cerr << "usage: recordseeds <folder> [<world folder>]\n";
        return 2;
    }
    folder = std::filesystem::absolute(argv[1]);
    std::filesystem::create_directories(folder);
    fuzzsupport::workDir();
    fuzzsupport::copyDemoFolder("data");
    SysMetaFile::setUseMetaFile(false);

    VLLogGameData data;
    data.setPlanetPath(SysPathName("models/planets/greenvale/greenvale.pln"));
    data.setScenarioPath(SysPathName("data/scenarios/skirmish.scn"));
    data.setGameType(VLLogGameType::SKIRMISH_GAME);
    data.setRaceWizardClass(1, "wizard_law");
    data.setRaceWizardClass(2, "wizard_chaos");
    data.setLives(1, 3);
    data.setWizardAttacker(2, 1);
    data.difficulty_ = DIFFICULTY_ADEPT;
    data.timeLimit_ = 1200.0;
    seed("gamedata", 0, data);

    const VLLogScoreSheet empty;
    seed("sheet-empty", 1, &empty);
    VLLogScoreSheet sheet;
    sheet.addMilestone(new VLLogScenarioMilestone("m1", 12, 10));
    sheet.addMilestone(new VLLogScenarioMilestone("m2", 13, 25));
    sheet.milestone("m2").markCompleted();
    sheet.setDisposition("law", "chaos", Disposition::ENEMY);
    sheet.setDisposition("ann", "law", Disposition::PARTY_MEMBER);
    VLLogScore law(1);
    law.countChiefUpgrade();
    law.countPickUp(VLLogScore::MANA_SPRITE);
    sheet.addRaceScore("law", law);
    sheet.addRaceScore("chaos", VLLogScore(2));
    sheet.setOutcome(VLLogScoreSheet::DEFEAT);
    sheet.setConclusionString(101);
    seed("sheet-full", 1, static_cast<const VLLogScoreSheet*>(&sheet));

    VLLogCastOfCharacters cast;
    for (const char* name : {"ann", "bob", "cat"})
        cast.add(new VLLogCharacterData(VLLogCharacterLabel(name, name[0] == 'b' ? "wizard_chaos" : "wizard_law")));
    cast.setPcCharacter(VLLogCharacterLabel("ann", "wizard_law"));
    cast.putOnStage(VLLogCharacterLabel("cat", "wizard_law"));
    cast.putOnStage(VLLogCharacterLabel("ann", "wizard_law"));
    cast.find(VLLogCharacterLabel("bob", "wizard_chaos")).setMaxMana(250);
    seed("cast", 2, static_cast<const VLLogCastOfCharacters*>(&cast));

    const VLLogRaceData race(VLLogRaceType::AI, 2, "chaos");
    seed("racedata", 3, &race);
    seed("score", 4, law);

    if (argc == 3)
    {
        folder = std::filesystem::absolute(argv[2]);
        std::filesystem::create_directories(folder);
        Persistence::instance().registerClass<VLLogProcess>();
        Persistence::instance().registerClass<VLLogController>();
        const VLLogIRace fresh(3);
        seed("race-new", 0, &fresh);
        VLLogIRace typed(2);
        typed.setType(VLLogRaceType::PC_REMOTE);
        typed.setDispositionTo(1, Disposition::ALLY);
        typed.setDispositionTo(4, Disposition::ENEMY);
        typed.addAmblePoint(MexPoint2d(12.0f, 30.5f));
        typed.setAchievement(1);
        typed.setGooeyBlobCount(2);
        seed("race-typed", 0, static_cast<const VLLogIRace*>(&typed));
        const VLLogSquad squad(7);
        seed("squad", 1, &squad);
    }
    return 0;
}
