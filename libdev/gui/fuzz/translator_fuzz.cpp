// Fuzz harness of the keyboard translator file: the input read as a translator file, then key
// events translated by every translator it defines.

#include "base/usererror.hpp"
#include "gui/translator.hpp"
#include "gui/translatormanager.hpp"

#include "devices/keyevent.hpp"
#include "system/metafile.hpp"
#include "testsupport/fuzzsupport.hpp"

#include <cstdint>
#include <ostream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    fuzzsupport::workDir();
    // The warnings of bad lines are counted, not written to the user-error log.
    static std::ostream discard(nullptr);
    BaseUserError::instance().setStream(&discard);
    SysMetaFile::setUseMetaFile(false);
    const GuiTranslatorManager manager(SysPathName(fuzzsupport::writeInput("input.tra", pData, size)));
    const DevKeyEvent events[] = {
        DevKeyEvent(57, DevButtonEvent::PRESS, true),
        DevKeyEvent(57, DevButtonEvent::RELEASE, false),
        DevKeyEvent(256, DevButtonEvent::DOUBLE_CLICK, true, 42),
        DevKeyEvent(15, DevButtonEvent::PRESS, true, 54, 29),
        DevKeyEvent(0, DevButtonEvent::PRESS, false),
    };
    std::int64_t sum = 0;
    for (const char* name : {"guibutton", "GuiTextEdit", "GuiKeyHandlerNavigator", "globalcommands", "a", "}"})
        if (const GuiTranslator* pTranslator = manager.translator(name))
            for (const DevKeyEvent& event : events)
            {
                std::int32_t id = 0;
                if (pTranslator->translate(event, &id))
                    sum += id;
            }
    return sum == 123456789 ? 1 : 0;
}
