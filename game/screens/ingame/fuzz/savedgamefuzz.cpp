// Fuzz harness of a saved game's read as the game loads one: the input is the save file
// "savedgames/sav23456.cpn", loaded by the saved-game store on the started game GUI (a hidden
// window, GL on Mesa, the build's demo game root and its packed archive); a campaign read whole
// goes again with its battle.

#include "game/screens/core/campaign.hpp"
#include "game/screens/core/dialogdatarepository.hpp"
#include "game/screens/core/guimanager.hpp"
#include "game/screens/core/startupcontext.hpp"
#include "game/screens/core/timepoint.hpp"
#include "game/screens/frontend/campaigndescriptor.hpp"
#include "game/screens/frontend/savedgamefiles.hpp"
#include "game/screens/frontend/savedgamestore.hpp"

#include "game/data/dataparser.hpp"
#include "game/logic/scenario/scenario.hpp"

#include "app/win95app.hpp"
#include "base/usererror.hpp"
#include "containers/string.hpp"
#include "persistence/persistence.hpp"
#include "system/metafile.hpp"
#include "system/pathname.hpp"
#include "system/registry.hpp"
#include "world/entityrepository.hpp"

#include "testsupport/fuzzsupport.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#ifndef VL2_GAME_ROOT_DEFAULT
#error "the build's game root is needed"
#endif

namespace
{
// The game GUI started as the start-up context starts it, on a hidden window of 640 x 480.
class GameApp : public AfxWin95App
{
public:
    using AfxWin95App::startup;

protected:
    void windowStyle(WindowStyle* pStyle) const override { *pStyle = OVERLAPPED_WINDOW; }
    void windowRect(int* pX, int* pY, int* pWidth, int* pHeight) override
    {
        *pX = *pY = defaultPosition;
        *pWidth = 640;
        *pHeight = 480;
    }
    bool hiddenWindow() const override { return true; }
    bool initialise() override
    {
        // Made before the manager is used, and held as a member so that it lives as long as the
        // application.
        pStartup_ = std::make_unique<VLGuiStartupContext>();
        VLGuiManager& manager = VLGuiManager::instance();
        manager.setRenderEnabled(true);
        VLGuiDialogDataRepository& dialogs = VLGuiDialogDataRepository::instance();
        // The tests stop at the first failure: without a render device neither dialog file is
        // read, and Dialog.dat is read only after Preload_Dialog.dat.
        return manager.renderDevice() && dialogs.load(SysPathName("Data/Preload_Dialog.dat")) &&
               dialogs.load(SysPathName("Data/Dialog.dat"));
    }
    // Nothing is needed from these three, as the harness makes its calls into the game itself.
    void terminate() override {}
    void paint() override {}
    void loopCycle() override {}

private:
    std::unique_ptr<VLGuiStartupContext> pStartup_;
};

// A descriptor naming the input's file, as an index would hold it.
struct InputDescriptor
{
    // Names the class that reads the bytes back, not this one, so the stream takes the object for
    // a real descriptor.
    static const char* perClassName() { return "VLGuiCampaignDescriptor"; }
    friend void perWrite(PerOstream& out, const InputDescriptor&)
    {
        // The order and types of these four values must match what VLGuiCampaignDescriptor reads;
        // a change to its stored form has to be followed here.
        VLGuiTimePoint point;
        point.setFileTime({1, 0});
        out << point << string("fuzz") << SysPathName("savedgames/sav23456.cpn") << false;
    }
};

// Gets a descriptor by writing an InputDescriptor to memory and reading it back as the real class,
// so no index file is needed. It is built on the first call and shared by later ones.
const VLGuiCampaignDescriptor& inputDescriptor()
{
    static const VLGuiCampaignDescriptor descriptor = [] {
        std::stringstream bytes;
        {
            // The inner scope ends the output stream before reading starts, so the bytes are
            // complete by then.
            PerOstream out(bytes);
            out << InputDescriptor{};
        }
        VLGuiCampaignDescriptor read;
        PerIstream in(bytes);
        in >> read;
        // A failure here lies in the harness's own bytes, not in the input, so the run stops at
        // once.
        if (in.failed())
            std::abort();
        return read;
    }();
    return descriptor;
}

// Prepares the process once, in a fixed order: the copied game root becomes the current folder,
// the archive and registry are set, and only then does the application start and the models load.
void setUp()
{
    fuzzsupport::keepGraphicsLibrariesLoaded();
    const std::filesystem::path root = fuzzsupport::workDir() / "gameroot";
    // Works on a copy, so the saves written for the inputs stay out of the build's own game root.
    std::filesystem::copy(VL2_GAME_ROOT_DEFAULT, root, std::filesystem::copy_options::recursive);
    // The relative paths used from here on, such as VL2.met and the model files, resolve inside
    // the copy.
    std::filesystem::current_path(root);
    SysMetaFile::setMetaFileName(SysPathName("VL2.met"));
    SysMetaFile::setScrambleMode(1);
    SysMetaFile::setUseMetaFile(true);
    SysRegistry& registry = SysRegistry::instance();
    registry.setCompanyName("Orvane");
    registry.setProductName("Velmora 2");
    registry.setIntegerValue("display", "windowed mode", 1, SysRegistry::CURRENT_USER);
    // Static because the user-error log is handed its address and outlasts this function; without
    // a buffer the stream drops what is written.
    static std::ostream discard(nullptr);
    BaseUserError::instance().setStream(&discard);
    std::cerr.rdbuf(nullptr);
    // Never destroyed: the process ends with the fuzzer.
    auto* pApp = new GameApp;
    if (!pApp->startup())
        std::abort();
    for (const char* models : {"models/creatures.enf", "models/props.enf", "models/projectiles.enf",
                               "models/effects.enf", "models/waypoints.enf"})
        W4dEntityRepository::instance().load(SysPathName(models), true);
    VLPhysDataParser::instance().applyUseModels();
    // The result is dropped: the call is there so that the store exists before the first input is
    // loaded.
    VLGuiSavedGameStore::instance();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    // The static's initialiser runs setUp for the first input only; later inputs reuse the started
    // game.
    static const bool ready = [] {
        setUp();
        return true;
    }();
    (void)ready;
    const VLGuiCampaignDescriptor& descriptor = inputDescriptor();
    // The temporary stream closes at the end of the statement, so the file is complete before
    // loadSave opens it. Truncation matters too: 10 bytes after an input of 500 must leave a file
    // of 10.
    std::ofstream(VLGuiSavedGameFiles::fileOf(descriptor.path()), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(pData), static_cast<std::streamsize>(size));
    std::unique_ptr<VLGuiCampaign> pCampaign = VLGuiSavedGameStore::instance().loadSave(descriptor);
    // The campaign goes while the scenario still has its cast; resetting an empty pointer does
    // nothing.
    pCampaign.reset();
    // The scenario is shared by all inputs, so the cast is cleared to keep it from reaching the
    // next one.
    VLLogScenario::instance().setCastOfCharacters(nullptr);
    return 0;
}
