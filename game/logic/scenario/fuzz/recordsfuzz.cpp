// Fuzz harness of the scenario's saved records. The first byte chooses the record, the rest is
// the saved form as a saved game holds it: 0 the set-up record in place, 1 a score sheet through
// its pointer, 2 a cast of characters through its pointer, 3 a race-name entry through its
// pointer, 4 a race score in place, 5 a character through its pointer, 6 an experience pot in
// place. A record read cleanly must save and read again to the same
// bytes, and a damaged one may leave nothing behind.

#include "game/logic/scenario/cast.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/racedata.hpp"
#include "game/logic/scenario/score.hpp"
#include "game/logic/scenario/scoresheet.hpp"
#include "game/logic/spells/experiencepot.hpp"

#include "persistence/persistence.hpp"
#include "system/metafile.hpp"
#include "testsupport/fuzzsupport.hpp"

#include <sstream>
#include <string>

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
        if constexpr (std::is_pointer_v<T>)
            delete value;
        return;
    }
    const std::string first = saved(value);
    std::istringstream again(first, std::ios::binary);
    PerIstream in2(again);
    T copy = make();
    in2 >> copy;
    if (in2.failed() || saved(copy) != first)
        __builtin_trap();
    if constexpr (std::is_pointer_v<T>)
    {
        delete value;
        delete copy;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    static const bool ready = [] {
        fuzzsupport::workDir();
        SysMetaFile::setUseMetaFile(false);
        return true;
    }();
    (void)ready;
    if (size == 0)
        return 0;
    const std::string bytes(reinterpret_cast<const char*>(pData) + 1, size - 1);
    switch (pData[0] % 7)
    {
    case 0:
        roundTrip<VLLogGameData>(bytes, [] { return VLLogGameData(); });
        break;
    case 1:
        roundTrip<VLLogScoreSheet*>(bytes, [] { return static_cast<VLLogScoreSheet*>(nullptr); });
        break;
    case 2:
        roundTrip<VLLogCastOfCharacters*>(bytes, [] { return static_cast<VLLogCastOfCharacters*>(nullptr); });
        break;
    case 3:
        roundTrip<VLLogRaceData*>(bytes, [] { return static_cast<VLLogRaceData*>(nullptr); });
        break;
    case 4:
        roundTrip<VLLogScore>(bytes, [] { return VLLogScore(PerConstructor{}); });
        break;
    case 5:
        roundTrip<VLLogCharacterData*>(bytes, [] { return static_cast<VLLogCharacterData*>(nullptr); });
        break;
    default:
        roundTrip<VLLogExperiencePot>(bytes, [] { return VLLogExperiencePot(); });
        break;
    }
    return 0;
}
