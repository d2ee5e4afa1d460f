// Fuzz harness of the conversation file reader: each input is read from a file as a starting
// conversation reads its script, over three named races and the demo's string ids, the screens'
// action keywords installed and no battle; every element read must print, and the conversation
// then goes with all it read.

#include "game/screens/ingame/conversationdescriptor.hpp"
#include "game/screens/ingame/conversationelement.hpp"
#include "game/screens/ingame/scriptedguiactions.hpp"

#include "game/logic/scenario/scenarioimpl.hpp"

#include "base/usererror.hpp"
#include "simulation/manager.hpp"
#include "system/metafile.hpp"
#include "system/pathname.hpp"
#include "testsupport/fuzzsupport.hpp"

#include <cstddef>
#include <cstdint>
#include <iostream>
#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    static const bool ready = [] {
        fuzzsupport::workDir();
        fuzzsupport::copyDemoFolder("data");
        SysMetaFile::setUseMetaFile(false);
        // The reader's messages are not wanted here.
        std::cerr.rdbuf(nullptr);
        static std::ostream discard(nullptr);
        BaseUserError::instance().setStream(&discard);
        installScriptedGuiActions();
        VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
        scenario.createRaces();
        scenario.addLogicalRace(VLLogRaceType::AI, 1, "hero");
        scenario.addLogicalRace(VLLogRaceType::AI, 2, "raiders");
        scenario.addLogicalRace(VLLogRaceType::AI, 3, "wild");
        return true;
    }();
    (void)ready;
    const std::string name = fuzzsupport::writeInput("fuzz.cnv", pData, size);
    {
        VLGuiConversationDescriptorI conversation;
        conversation.setFileName(string(name.c_str()));
        (void)conversation.readConversationFile(SysPathName(name), nullptr);
        std::ostringstream print;
        print << conversation;
        for (const VLGuiConversationElement* pElement : conversation.elements())
            print << *pElement;
    }
    SimManager::instance().deleteAll();
    return 0;
}
