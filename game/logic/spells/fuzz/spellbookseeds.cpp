// spellbookseeds <folder>: writes the saved forms of a few spell books and their pieces into the
// folder as seeds of the spell book harness's corpus, each behind the byte that chooses its
// reader: the demo's three starting contents and a new portmanteau, a bank of three talismans, a
// shelf with two ingredients, a talisman and an ingredient.

#include "game/logic/actors/ingredient.hpp"
#include "game/logic/actors/ingredientshelf.hpp"
#include "game/logic/actors/talisman.hpp"
#include "game/logic/actors/talismanbank.hpp"
#include "game/logic/spells/portmanteau.hpp"

#include "game/data/portmanteaudatarepository.hpp"

#include "persistence/persistence.hpp"
#include "system/metafile.hpp"
#include "testsupport/fuzzsupport.hpp"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace
{
std::filesystem::path folder;

template <class T>
void seed(const char* name, std::uint8_t kind, const T& value)
{
    std::ostringstream target(std::ios::binary);
    {
        PerOstream out(target);
        out << value;
    }
    std::ofstream file(folder / name, std::ios::binary);
    file.put(static_cast<char>(kind));
    file << target.str();
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: spellbookseeds <folder>\n";
        return 2;
    }
    folder = std::filesystem::absolute(argv[1]);
    std::filesystem::create_directories(folder);
    fuzzsupport::workDir();
    fuzzsupport::copyDemoFolder("data");
    SysMetaFile::setUseMetaFile(false);

    for (const char* name : {"start", "warden", "raider"})
    {
        const VLLogPortmanteau portmanteau(*VLPhysPortmanteauDataRepository::instance().data(name));
        seed((std::string("portmanteau-") + name).c_str(), 0, static_cast<const VLLogPortmanteau*>(&portmanteau));
    }
    VLLogPortmanteau fresh;
    fresh.cycleAlignmentSplit();
    fresh.shiftSplit(CHAOS, 40.0f);
    seed("portmanteau-new", 1, fresh);

    VLLogTalismanBank bank(NEUTRAL);
    for (const char* ingredient : {"frostmoss", "", "ravenfeather"})
    {
        auto* pTalisman = new VLLogTalisman(NEUTRAL);
        if (*ingredient)
            pTalisman->setIngredient(new VLLogIngredient(ingredient));
        bank.add(pTalisman);
    }
    seed("bank", 2, static_cast<const VLLogTalismanBank*>(&bank));

    VLLogIngredientShelf shelf;
    shelf.setSlot(0, new VLLogIngredient("toadstool"));
    shelf.setSlot(5, new VLLogIngredient("moonpetal"));
    seed("shelf", 3, shelf);

    VLLogTalisman talisman(CHAOS);
    talisman.setIngredient(new VLLogIngredient("emberroot"));
    seed("talisman", 4, talisman);
    seed("ingredient", 5, VLLogIngredient("mandrake"));
    return 0;
}
