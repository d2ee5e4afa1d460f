// guistateseeds <folder>: writes the seeds of the GUI state harness into the folder: the state of
// a skirmish of two races with the scripted music of the demo's menu track list, and one of a
// single-player battle without scripted music.

#include "game/screens/core/guipersistence.hpp"
#include "game/screens/core/impl/guipersistenceimpl.hpp"
#include "game/screens/core/scriptedmusic.hpp"

#include "game/screens/core/guimanager.hpp"

#include "base/progressreporter.hpp"
#include "music/channel.hpp"
#include "music/player.hpp"
#include "music/tracklist.hpp"
#include "system/registry.hpp"
#include "persistence/persistence.hpp"
#include "system/pathname.hpp"

#include "testsupport/fuzzsupport.hpp"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <cstdlib>
#include <string>

namespace
{
// initSound needs a progress reporter, but this tool has no bar, so reports and refreshes are
// dropped.
class Quiet : public BaseProgressReporter
{
protected:
    float doReport(float) override { return 1.0f; }
    void doRefresh() override {}
};

// main fills the same singleton twice, so the three race vectors are cleared first. Without that,
// the second state would carry 18 slots instead of 9.
void fill(VLGuiPersistenceImpl& impl, std::int32_t gameType)
{
    impl.planetPath = SysPathName("models/planets/greenvale/greenvale.psf");
    impl.environmentPath = SysPathName("data/environments/greenvale.env");
    impl.scenarioPath = SysPathName("data/scenarios/greenvale/skirmish.scn");
    impl.placesOfPower = 40;
    impl.gameType = gameType;
    impl.raceWizardClasses.clear();
    impl.raceLives.clear();
    impl.raceWizardDied.clear();
    // The three vectors are filled in step, one entry per slot. Slot 1 gets "wizard_law", 2 lives
    // and not died, and slot 2 gets "wizard_chaos", 2 lives and died. The other seven get an empty
    // class name, 0 lives and not died.
    for (int slot = 0; slot < 9; ++slot)
    {
        impl.raceWizardClasses.push_back(slot == 1 ? "wizard_law" : slot == 2 ? "wizard_chaos" : "");
        impl.raceLives.push_back(slot == 1 || slot == 2 ? 2 : 0);
        impl.raceWizardDied.push_back(slot == 2);
    }
    impl.randomSeed = 7;
    // Each word gets ten times its index, except that index 4 holds 2 instead of 40. The words
    // therefore all differ: 0, 10, 20, 30, 2, 50 and so on.
    for (std::size_t i = 0; i < impl.settingsWords.size(); ++i)
        impl.settingsWords[i] = i == 4 ? 2 : std::uint32_t(i * 10);
    impl.timeValues = {300.0, 240.5};
}

std::string written()
{
    std::ostringstream target(std::ios::binary);
    {
        // The inner scope destroys the PerOstream before the text is taken, so anything it writes
        // when it ends is in the string too.
        PerOstream out(target);
        out << VLGuiPersistence::instance();
    }
    return target.str();
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: guistateseeds <folder>" << std::endl;
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::absolute(argv[1]);
    std::filesystem::create_directories(folder);
    fuzzsupport::workDir();
    fuzzsupport::copyDemoFolder("sounds");

    VLGuiPersistenceImpl& impl = VLGuiPersistence::instance().impl();
    fill(impl, 1);
    // The list is written while it plays: on the GUI's "main" channel, sound on the null output.
    setenv("ALSOFT_DRIVERS", "null", 0);
    SysRegistry::instance().setIntegerValue("options", "sound spatialisation quality", 2, SysRegistry::CURRENT_USER);
    VLGuiManager& manager = VLGuiManager::instance();
    manager.readProgressData();
    Quiet reporter;
    manager.initSound(reporter);
    MusicChannel* pMain = manager.musicPlayer() ? manager.musicPlayer()->channel("main") : nullptr;
    CtlCountedPtr<MusicTrackList> list(readTrackList(SysPathName("sounds/music/tracklists/menu.tracklist")));
    // The list has to be playing before it is recorded as scripted music. A missing channel, list
    // or playback ends the run before either seed is written.
    if (!pMain || !list.isSet() || !pMain->play(list, nullptr))
        return 1;
    setScriptedMusicState(list, "main");
    const std::string withMusic = written();
    std::ofstream(folder / "skirmish-music", std::ios::binary) << withMusic;

    // The recorded music is dropped before the second state is written, because both seeds come
    // from the same process-wide state.
    clearScriptedMusicState();
    fill(impl, 0);
    std::ofstream(folder / "single-player", std::ios::binary) << written();
    return withMusic.empty() ? 1 : 0;
}
