// Fuzz harness of the GUI state of a saved battle: the input is read as the saved-game reader
// reads the object (its scripted music, when it reads, played on the GUI's channels), then what
// was read is written and read again.

#include "game/screens/core/guipersistence.hpp"
#include "game/screens/core/impl/guipersistenceimpl.hpp"
#include "game/screens/core/scriptedmusic.hpp"

#include "base/usererror.hpp"
#include "persistence/persistence.hpp"
#include "system/metafile.hpp"

#include "testsupport/fuzzsupport.hpp"

#include <iostream>
#include <sstream>
#include <string>

namespace
{
bool readState(const std::string& bytes)
{
    std::istringstream source(bytes, std::ios::binary);
    PerIstream in(source);
    in >> VLGuiPersistence::instance();
    return !in.failed();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    static const bool ready = [] {
        fuzzsupport::workDir();
        SysMetaFile::setUseMetaFile(false);
        std::cerr.rdbuf(nullptr);
        static std::ostream discard(nullptr);
        BaseUserError::instance().setStream(&discard);
        return true;
    }();
    (void)ready;
    if (!readState(std::string(reinterpret_cast<const char*>(pData), size)))
        return 0;
    VLGuiPersistence& state = VLGuiPersistence::instance();
    const VLGuiPersistenceImpl& impl = state.impl();
    std::size_t seen = impl.raceWizardClasses.size() + impl.raceLives.size() + impl.raceWizardDied.size();
    for (const SysPathName& path : impl.modelSetFiles)
        seen += path.pathname().size();
    (void)seen;
    std::ostringstream target(std::ios::binary);
    {
        PerOstream out(target);
        out << state;
    }
    if (!readState(target.str()))
        __builtin_trap();
    clearScriptedMusicState();
    return 0;
}
