// mementoseeds <folder>: writes the saved forms of a few fog-of-war mementos into the folder as
// seeds of the memento harness's corpus, each through its pointer as a saved game holds it: a
// 40 x 30 fog of war with seen and explored cells, the same frozen and revealed, a small one of
// 8 x 8 and one of a race without cells. The visuals run without a render device.

#include "game/logic/scenario/fogofwarvisual.hpp"
#include "game/logic/scenario/fogofwarvisualmemento.hpp"
#include "game/logic/scenario/tests/flatspace.hpp"

#include "maths/circle2d.hpp"
#include "maths/point2d.hpp"
#include "navigation/fogofwarhandler.hpp"
#include "persistence/persistence.hpp"
#include "system/metafile.hpp"
#include "testsupport/fuzzsupport.hpp"
#include "world/manager.hpp"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

namespace
{
std::filesystem::path folder;

void seed(const char* name, const VLLogFogOfWarVisual& visual)
{
    const std::unique_ptr<const VLLogFogOfWarVisualMemento> pMemento(visual.createMemento());
    std::ostringstream target(std::ios::binary);
    {
        PerOstream out(target);
        out << pMemento.get();
    }
    std::ofstream(folder / name, std::ios::binary) << target.str();
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: mementoseeds <folder>\n";
        return 2;
    }
    folder = std::filesystem::absolute(argv[1]);
    std::filesystem::create_directories(folder);
    fuzzsupport::workDir();
    fuzzsupport::copyDemoFolder("data");
    SysMetaFile::setUseMetaFile(false);

    const std::unique_ptr<NavManager> pSpace = scntest::flatSpace(400.0f);
    NavFogOfWarHandler handler(*pSpace, MexPoint2d(0.0f, 0.0f), 10.0f, 40, 30);
    handler.trackRace(1);
    handler.revealCircle(1, MexCircle2d(MexPoint2d(105.0f, 105.0f), 20.0f));
    W4dManager::instance().setTime(1.0);
    handler.update(*pSpace);
    VLLogFogOfWarVisual visual(handler, 1);
    handler.clearRevealedCircles(1);
    handler.revealCircle(1, MexCircle2d(MexPoint2d(205.0f, 155.0f), 35.0f));
    W4dManager::instance().setTime(2.0);
    handler.update(*pSpace);
    visual.update();
    seed("explored", visual);
    visual.setFrozen(true);
    visual.setRevealAll(true);
    seed("frozen-revealed", visual);

    NavFogOfWarHandler small(*pSpace, MexPoint2d(0.0f, 0.0f), 10.0f, 8, 8);
    small.trackRace(2);
    seed("small", VLLogFogOfWarVisual(small, 2));
    seed("no-cells", VLLogFogOfWarVisual(small, 3));
    return 0;
}
