// Fuzz harness of the spells file and ingredients file readers: the input is read as
// "data/spells.dat" and as "data/ingredients.dat", then the spells are linked to the ingredients.

#include "game/data/extraspelldata.hpp"
#include "game/data/fuzz/datafilefuzz.hpp"
#include "game/data/ingredientdata.hpp"
#include "game/data/spelldata.hpp"
#include "game/data/spelldatastore.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    const auto path = gdFuzzDataFile(pData, size);
    if (!path)
        return 0;
    VLPhysIngredientDataStoreImpl ingredients(*path);
    const VLPhysSpellDataStoreImpl spells(*path);
    std::size_t sum = ingredients.allowedNames().size();
    for (std::size_t i = 0; i < spells.nSpells(); ++i)
    {
        const VLPhysSpellData& spell = *spells.spellData(i);
        sum += spell.name().size() + static_cast<std::size_t>(spell.spellClass());
        if (spell.hasExtraSpellData())
            sum += spell.extraSpellData().hasInt(vlPhysKey("maxblobs"));
        if (VLPhysIngredientData* pIngredient = ingredients.lookup(spell.associatedIngredient()))
            pIngredient->addSpell(spell);
    }
    return sum == 1234567 ? 1 : 0;
}
