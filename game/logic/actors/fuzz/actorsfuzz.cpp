// Fuzz harness of the saved forms that an actor holds without a world around it. The first byte
// chooses the reader, the rest is the saved form: 0 a strategy queue through its pointer, 1 an
// inventory through its pointer, 2 burn data in place, 3 a discrete event through its pointer
// (an actor event, a race callback event, a weapon's strike event, a spell's timed step or an
// object's re-creation); a
// first byte of exactly 4 reads a simulation actor through its pointer (a summon missile). No
// actor class is known here, so a form naming an actor fails. A form read cleanly must save and
// read again to the same bytes.

#include "game/logic/actors/actorburndata.hpp"
#include "game/logic/actors/actorevent.hpp"
#include "game/logic/actors/bedestroyedanimation.hpp"
#include "game/logic/actors/inventory.hpp"
#include "game/logic/actors/iracecallbackevent.hpp"
#include "game/logic/actors/iweapondelayedevent.hpp"
#include "game/logic/actors/regenhandheldobject.hpp"
#include "game/logic/actors/turnanimation.hpp"
#include "game/logic/orders/attackoperation.hpp"
#include "game/logic/orders/counterattackoperation.hpp"
#include "game/logic/orders/followoperation.hpp"
#include "game/logic/orders/istrategyqueue.hpp"
#include "game/logic/orders/movetooperation.hpp"
#include "game/logic/spells/spellevents.hpp"
#include "game/logic/spells/summonmissile.hpp"
#include "game/logic/services/persistence.hpp"

#include "persistence/persistence.hpp"
#include "simulation/actor.hpp"
#include "simulation/discreteevent.hpp"
#include "system/metafile.hpp"
#include "testsupport/fuzzsupport.hpp"

#include <sstream>
#include <string>
#include <type_traits>

namespace
{
template <class T>
std::string saved(const T& value)
{
    std::ostringstream target(std::ios::binary);
    {
        PerOstream out(target);
        out << value;
    }
    return target.str();
}

template <class T>
void discard(T& value)
{
    // What a read registered for the end of a load goes before what it registered.
    VLLogPersistence::instance().clearLoadRegistrations();
    if constexpr (std::is_pointer_v<T>)
        delete value;
}

// Reads the value; when it read cleanly, its saved form must read back and save alike.
template <class T, class Make>
void roundTrip(const std::string& bytes, Make make)
{
    std::istringstream source(bytes, std::ios::binary);
    PerIstream in(source);
    T value = make();
    in >> value;
    if (in.failed())
    {
        // What came with the pointer is the reader's, even from a failed read.
        discard(value);
        return;
    }
    const std::string first = saved(value);
    std::istringstream again(first, std::ios::binary);
    PerIstream in2(again);
    T copy = make();
    in2 >> copy;
    if (in2.failed() || saved(copy) != first)
        __builtin_trap();
    discard(value);
    discard(copy);
}

void roundTripBurnData(const std::string& bytes)
{
    std::istringstream source(bytes, std::ios::binary);
    PerIstream in(source);
    VLLogActorBurnData value(nullptr);
    in >> value;
    if (in.failed())
        return;
    const std::string first = saved(value);
    std::istringstream again(first, std::ios::binary);
    PerIstream in2(again);
    VLLogActorBurnData copy(nullptr);
    in2 >> copy;
    if (in2.failed() || saved(copy) != first)
        __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    static const bool ready = [] {
        fuzzsupport::workDir();
        SysMetaFile::setUseMetaFile(false);
        Persistence::instance().registerClass<VLLogActorEvent>();
        Persistence::instance().registerClass<VLLogIRaceCallbackEvent>();
        Persistence::instance().registerClass<VLLogIWeaponDelayedEvent>();
        Persistence::instance().registerClass<VLLogEventCreateObject>();
        Persistence::instance().registerClass<VLLogBeDestroyedAnimation>();
        Persistence::instance().registerClass<VLLogTurnAnimation>();
        Persistence::instance().registerClass<VLLogMoveToOperation>();
        Persistence::instance().registerClass<VLLogAttackOperation>();
        Persistence::instance().registerClass<VLLogFollowOperation>();
        Persistence::instance().registerClass<VLLogCounterattackOperation>();
        vlLogRegisterSpellEvents(Persistence::instance());
        vlLogRegisterSummonMissile(Persistence::instance());
        return true;
    }();
    (void)ready;
    if (size == 0)
        return 0;
    const std::string bytes(reinterpret_cast<const char*>(pData) + 1, size - 1);
    if (pData[0] == 4)
    {
        roundTrip<SimActor*>(bytes, [] { return static_cast<SimActor*>(nullptr); });
        return 0;
    }
    switch (pData[0] % 4)
    {
    case 0:
        roundTrip<VLLogIStrategyQueue*>(bytes, [] { return static_cast<VLLogIStrategyQueue*>(nullptr); });
        break;
    case 1:
        roundTrip<VLLogInventory*>(bytes, [] { return static_cast<VLLogInventory*>(nullptr); });
        break;
    case 2:
        roundTripBurnData(bytes);
        break;
    default:
        roundTrip<SimDiscreteEvent*>(bytes, [] { return static_cast<SimDiscreteEvent*>(nullptr); });
        break;
    }
    return 0;
}
