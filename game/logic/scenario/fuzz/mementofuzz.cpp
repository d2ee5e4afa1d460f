// Fuzz harness of the fog-of-war memento's saved form, as a saved game holds it (through its
// pointer). A memento read cleanly must save and read again to the same bytes, and is given to a
// visual of 40 x 30 cells (without a render device), which takes it when its count fits.

#include "game/logic/scenario/fogofwarvisual.hpp"
#include "game/logic/scenario/fogofwarvisualmemento.hpp"
#include "game/logic/scenario/tests/flatspace.hpp"

#include "base/usererror.hpp"
#include "maths/point2d.hpp"
#include "navigation/fogofwarhandler.hpp"
#include "persistence/persistence.hpp"
#include "system/metafile.hpp"
#include "testsupport/fuzzsupport.hpp"

#include <memory>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>

namespace
{
class NullBuffer : public std::streambuf
{
protected:
    int overflow(int c) override { return c; }
};

// The visual and what it stands on, kept to the end of the process.
struct FogWorld
{
    FogWorld()
    {
        fuzzsupport::workDir();
        fuzzsupport::copyDemoFolder("data");
        SysMetaFile::setUseMetaFile(false);
        static NullBuffer buffer;
        static std::ostream discard(&buffer);
        BaseUserError::instance().setStream(&discard);
        pSpace = scntest::flatSpace(400.0f);
        pHandler = std::make_unique<NavFogOfWarHandler>(*pSpace, MexPoint2d(0.0f, 0.0f), 10.0f, 40, 30);
        pHandler->trackRace(1);
        pVisual = std::make_unique<VLLogFogOfWarVisual>(*pHandler, 1);
    }
    std::unique_ptr<NavManager> pSpace;
    std::unique_ptr<NavFogOfWarHandler> pHandler;
    std::unique_ptr<VLLogFogOfWarVisual> pVisual;
};

std::string saved(const VLLogFogOfWarVisualMemento* pMemento)
{
    std::ostringstream target(std::ios::binary);
    {
        PerOstream out(target);
        out << pMemento;
    }
    return target.str();
}

std::unique_ptr<VLLogFogOfWarVisualMemento> read(const std::string& bytes, bool& failed)
{
    std::istringstream source(bytes, std::ios::binary);
    PerIstream in(source);
    VLLogFogOfWarVisualMemento* pMemento = nullptr;
    in >> pMemento;
    failed = in.failed();
    // What came with the pointer is the reader's, even from a failed read.
    return std::unique_ptr<VLLogFogOfWarVisualMemento>(pMemento);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    static FogWorld* pWorld = new FogWorld;
    const std::string bytes(reinterpret_cast<const char*>(pData), size);
    bool failed = false;
    const std::unique_ptr<VLLogFogOfWarVisualMemento> pMemento = read(bytes, failed);
    if (failed || !pMemento)
        return 0;
    const std::string first = saved(pMemento.get());
    bool failedAgain = false;
    const std::unique_ptr<VLLogFogOfWarVisualMemento> pCopy = read(first, failedAgain);
    if (failedAgain || !pCopy || saved(pCopy.get()) != first)
        __builtin_trap();
    pWorld->pVisual->setMemento(*pMemento);
    pWorld->pVisual->update();
    return 0;
}
