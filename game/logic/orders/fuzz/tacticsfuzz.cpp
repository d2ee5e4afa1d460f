// Fuzz harness of the AI spell tactics file: the input is read as "data/ai_spell_tactics.dat" is,
// with the demo's spells; then every tactic is printed, rated with nothing evaluated, and looked up
// by name, and the demo's state lists are asked for.

#include "game/logic/orders/spelltactics.hpp"

#include "base/usererror.hpp"
#include "system/metafile.hpp"
#include "system/pathname.hpp"
#include "testsupport/fuzzsupport.hpp"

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
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    static const bool ready = (prepare(), true);
    (void)ready;
    // An included file would be read from outside the input.
    const std::string text(reinterpret_cast<const char*>(pData), size);
    if (text.find("#include") != std::string::npos)
        return 0;
    std::istringstream in(text);
    VLLogSpellTactics& table = VLLogSpellTactics::instance();
    table.readFrom(in, SysPathName("data/ai_spell_tactics.dat"));
    for (std::size_t i = 0; i < table.size(); ++i)
    {
        VLLogSpellTacticI& tactic = table.tactic(i);
        discard() << tactic << tactic.spellIndex() << tactic.raceSummary() << tactic.minimumCastTimeGap();
        for (const auto& [name, pFilter] : tactic.scalars())
            discard() << name << *pFilter << pFilter->wantsBestIndividual();
        tactic.resetTotals();
        for (const SpelltacticResultModifier& modifier : tactic.resultModifiers())
            discard() << modifier;
        discard() << tactic.resultModifierTotal();
        if (table.find(tactic.name()) == nullptr)
            __builtin_trap();
    }
    for (const char* keyword : {"wander", "huntenemy", "recuperate", "manacrisis"})
        for (const VLLogSpellTacticI* pTactic : table.stateTactics("quickbattle_default", keyword))
            if (pTactic == nullptr)
                __builtin_trap();
    table.clear();
    return 0;
}
