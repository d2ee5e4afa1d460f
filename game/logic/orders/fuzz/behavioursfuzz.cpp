// Fuzz harness of the immobile behaviours file: the input is read as "data/immobile_behaviours.dat"
// is, with the demo's data and spell tactics, into the behaviour data store; every definition
// read is then looked at, and the store emptied again.

#include "game/logic/actors/immobilebehaviourdatastore.hpp"
#include "game/logic/orders/immobilebehaviours.hpp"
#include "game/logic/orders/spelltactics.hpp"

#include "base/usererror.hpp"
#include "system/metafile.hpp"
#include "system/pathname.hpp"
#include "testsupport/fuzzsupport.hpp"

#include <cmath>
#include <ostream>
#include <streambuf>
#include <string_view>

namespace
{
class NullBuffer : public std::streambuf
{
protected:
    int overflow(int c) override { return c; }
};

std::ostream& discard()
{
    static NullBuffer buffer;
    static std::ostream stream(&buffer);
    return stream;
}

void prepare()
{
    fuzzsupport::workDir();
    fuzzsupport::copyDemoFolder("data");
    SysMetaFile::setUseMetaFile(false);
    BaseUserError::instance().setStream(&discard());
    VLLogImmobileBehaviourDataStore::instance().clear();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    static const bool ready = (prepare(), true);
    (void)ready;
    // An included file would be read from outside the input.
    if (std::string_view(reinterpret_cast<const char*>(pData), size).find("#include") != std::string_view::npos)
        return 0;
    VLLogImmobileBehaviourDataStore& store = VLLogImmobileBehaviourDataStore::instance();
    vlLogReadImmobileBehaviours(store, SysPathName(fuzzsupport::writeInput("immobile_behaviours.dat", pData, size)));
    for (const char* name : {"pacifism", "arrow_tower", "heal_visitors", "x"})
    {
        if (!store.hasBehaviour(name))
            continue;
        const VLLogImmobileBehaviourData& data = store.behaviour(name);
        if (const auto* pEmplacement = dynamic_cast<const VLLogIEmplacementBehaviourData*>(&data))
        {
            if (pEmplacement->triggerDistance() < 0.0f || pEmplacement->aimTurnRate().asScalar() < 0.0f ||
                !VLLogIEmplacementBehaviourData::isRegistered(pEmplacement->name()))
                __builtin_trap();
            if (pEmplacement->actorFilter())
                discard() << *pEmplacement->actorFilter();
        }
        else if (const auto* pCast = dynamic_cast<const VLLogISpellCastBehaviourData*>(&data))
        {
            if (!VLLogSpellTactics::instance().hasTactic(pCast->spellTacticName()))
                __builtin_trap();
        }
    }
    store.clear();
    return 0;
}
