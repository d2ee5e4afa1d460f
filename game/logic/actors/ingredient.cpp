/*
 * Ties an ingredient's name to its record in the ingredient data, and reads and writes spell book
 * slots as plain text. The name is the only saved state: the record is found from it on
 * construction, after a read and on each data reload.
 */
#include "game/logic/actors/ingredient.hpp"

#include "game/logic/actors/impl/emptyslot.hpp"

#include "game/data/ingredientdata.hpp"

#include "base/debugprint.hpp"
#include "persistence/string.hpp"

void vlLogWriteSlot(PerOstream& out, const VLLogIngredient* pIngredient)
{
    perWriteRaw(out, pIngredient ? pIngredient->name() : string(vlLogEmptySlotText));
}

std::unique_ptr<VLLogIngredient> vlLogReadSlot(PerIstream& in)
{
    string name;
    perReadRaw(in, name);
    // An ingredient actually named "*empty*" would read back as an empty slot.
    if (in.failed() || name == vlLogEmptySlotText)
        return nullptr;
    return std::make_unique<VLLogIngredient>(name);
}

VLLogIngredient::VLLogIngredient(const string& name) : name_(name)
{
    lookUp();
    VLPhysDataParser::instance().addObserver(this);
}

VLLogIngredient::VLLogIngredient(PerConstructor) {}

VLLogIngredient::~VLLogIngredient()
{
    VLPhysDataParser::instance().removeObserver(this);
}

void VLLogIngredient::lookUp()
{
    pData_ = VLPhysIngredientDataStore::instance().ingredient(name_);
}

void VLLogIngredient::dataReloaded()
{
    lookUp();
}

void perWrite(PerOstream& out, const VLLogIngredient& ingredient)
{
    perWriteRaw(out, ingredient.name_);
}

void perRead(PerIstream& in, VLLogIngredient& ingredient)
{
    perReadRaw(in, ingredient.name_);
    ingredient.lookUp();
    // The reading constructor does not register. This runs even after a failed read, matching the
    // destructor's unconditional removal.
    VLPhysDataParser::instance().addObserver(&ingredient);
}

std::ostream& operator<<(std::ostream& out, const VLLogIngredient& ingredient)
{
    baseWriteDebugStart(out, "VLLogIngredient", &ingredient);
    baseWriteDebugEnd(out, "VLLogIngredient", &ingredient);
    return out;
}
