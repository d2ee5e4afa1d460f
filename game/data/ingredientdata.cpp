/*
 * Loads the ingredient blocks of the data file into a map by name and answers lookups and random
 * picks from it. VLPhysIngredientDataStore is a thin front that forwards to the single
 * VLPhysIngredientDataStoreImpl, whose map owns the ingredients. Spells are attached after the
 * file is read, and the ingredients hold only pointers to them. A reload destroys the ingredients,
 * so pointers from earlier lookups must not be kept across it.
 */
#include "game/data/ingredientdata.hpp"

#include "base/debugprint.hpp"
#include "game/data/blockparser.hpp"
#include "game/data/spelldata.hpp"
#include "game/data/spelldatastore.hpp"
#include "game/data/stringidtable.hpp"
#include "maths/basicrandom.hpp"
#include "system/datafile.hpp"
#include "utility/linetokeniser.hpp"
#include "utility/subtractiverandom.hpp"
#include "utility/textutilities.hpp"

#include <ostream>
#include <utility>

namespace
{
// Walks forward and swaps each name with a draw over the i + 1 positions up to and including its
// own, so a name may stay where it is. With three names the draws are over 2 and then 3 positions.
// The generator takes no seed from the caller, so the resulting order does not depend on one.
void shuffle(ctl_vector<string>& names)
{
    for (std::size_t i = 1; i < names.size(); ++i)
        std::swap(names[i], names[subtractiveRandom(static_cast<std::uint32_t>(i + 1))]);
}

// Erases randomly drawn names until count are left; the survivors keep their relative order. A
// count at or above the size removes nothing and draws nothing.
void thinOut(ctl_vector<string>& names, std::size_t count, MexBasicRandom& random)
{
    while (names.size() > count)
    {
        // Scales the draw to an index: with 5 names, a draw of half the range gives 2. The product
        // is formed in 64 bits so that it cannot overflow before the division.
        const auto at = static_cast<std::size_t>(static_cast<std::uint64_t>(names.size()) *
                                                 static_cast<std::uint32_t>(random.next()) / MexBasicRandom::range());
        names.erase(names.begin() + static_cast<std::ptrdiff_t>(at));
    }
}
} // namespace

VLPhysIngredientData::VLPhysIngredientData(const string& name, std::int32_t displayStringId,
                                           const string& portmanteauTexture, bool allowedInRandomSelection)
    : VLPhysHandHeldObjectData(name, 0, displayStringId), portmanteauTexture_(portmanteauTexture),
      allowedInRandomSelection_(allowedInRandomSelection)
{
}

bool VLPhysIngredientData::hasSpell(std::int32_t alignment) const
{
    return spells_.count(alignment) != 0;
}

const VLPhysSpellData* VLPhysIngredientData::spell(std::int32_t alignment) const
{
    const auto it = spells_.find(alignment);
    return it == spells_.end() ? nullptr : it->second;
}

void VLPhysIngredientData::addSpell(const VLPhysSpellData& spell)
{
    // Only the address is stored, so the spell must outlive its use through this ingredient.
    spells_.emplace(spell.alignment(), &spell);
}

std::ostream& operator<<(std::ostream& out, const VLPhysIngredientData& data)
{
    baseWriteDebugStart(out, "VLPhysIngredientData", &data);
    out << data.name() << " " << data.portmanteauTexture_ << std::endl;
    baseWriteDebugEnd(out, "VLPhysIngredientData", &data);
    return out;
}

VLPhysIngredientDataStoreImpl& VLPhysIngredientDataStoreImpl::instance()
{
    static VLPhysIngredientDataStoreImpl impl(SysPathName("data/ingredients.dat"));
    return impl;
}

VLPhysIngredientDataStoreImpl::VLPhysIngredientDataStoreImpl(const SysPathName& path) : path_(path)
{
    read();
}

void VLPhysIngredientDataStoreImpl::reload()
{
    ingredients_.clear();
    // The ingredients read next start without spells, so the flag has to fall back together with
    // the map.
    spellsLinked_ = false;
    read();
}

void VLPhysIngredientDataStoreImpl::read()
{
    utlReportInformation("Parsing ingredient types data file.");
    const auto pStream = sysOpenDataFile(path_);
    // Names are stored in lower case because of this conversion, and lookup() does no folding of
    // its own, so callers have to pass lower-case names.
    UtlLineTokeniser tokeniser(*pStream, path_, UtlLineTokeniser::CONVERT_TO_LOWER_CASE);
    for (; !tokeniser.finished(); tokeniser.parseNextLine())
    {
        if (tokeniser.tokens()[0] != "ingredient")
            continue;
        string name;
        string texture;
        string displayString;
        bool allowed = true;
        VLPhysBlockParser parser(tokeniser, false);
        parser.addRequiredString("name", &name);
        parser.addRequiredString("portmanteautexture", &texture);
        parser.addRequiredString("displaystring", &displayString);
        parser.addRequiredBool("allowed_in_random_selection", &allowed);
        parser.parse();
        // Checked before the insertion so that a repeated name builds no ingredient and looks up
        // no string id.
        if (ingredients_.count(name) == 0)
            ingredients_.emplace(name, std::make_unique<VLPhysIngredientData>(
                                           name, VLPhysStringIdTable::instance().id(displayString), texture, allowed));
    }
}

VLPhysIngredientData* VLPhysIngredientDataStoreImpl::lookup(std::string_view name) const
{
    // The map's comparator takes only a string, hence the temporary copy of the view.
    const auto it = ingredients_.find(string(name));
    return it == ingredients_.end() ? nullptr : it->second.get();
}

ctl_vector<string> VLPhysIngredientDataStoreImpl::allowedNames() const
{
    ctl_vector<string> names;
    names.reserve(ingredients_.size());
    // The map's order gives every call the same starting list, which the seeded selection relies
    // on when it turns draws into positions.
    for (const auto& [name, pIngredient] : ingredients_)
        if (pIngredient->allowedInRandomSelection())
            names.push_back(name);
    return names;
}

std::ostream& operator<<(std::ostream& out, const VLPhysIngredientDataStoreImpl& impl)
{
    baseWriteDebugStart(out, "VLPhysIngredientDataStoreImpl", &impl);
    baseWriteDebugEnd(out, "VLPhysIngredientDataStoreImpl", &impl);
    return out;
}

VLPhysIngredientDataStore& VLPhysIngredientDataStore::instance()
{
    static VLPhysIngredientDataStore store;
    return store;
}

VLPhysIngredientDataStore::VLPhysIngredientDataStore() : pImpl_(&VLPhysIngredientDataStoreImpl::instance()) {}

bool VLPhysIngredientDataStore::isIngredient(std::string_view name) const
{
    return pImpl_->isIngredient(name);
}

const VLPhysIngredientData* VLPhysIngredientDataStore::ingredient(std::string_view name) const
{
    // Called only for its side effect, the linking of the spells; the lookup would succeed without
    // it, but the ingredient could come back with no spells. isIngredient() skips this step
    // because it needs only the name.
    if (!pImpl_->spellsLinked())
        VLPhysSpellDataStoreImpl::instance();
    return pImpl_->lookup(name);
}

ctl_vector<string> VLPhysIngredientDataStore::randomSelection(std::size_t count) const
{
    ctl_vector<string> names = pImpl_->allowedNames();
    shuffle(names);
    MexBasicRandom random;
    thinOut(names, count, random);
    return names;
}

ctl_vector<string> VLPhysIngredientDataStore::randomSelection(std::size_t count, std::uint32_t seed) const
{
    ctl_vector<string> names = pImpl_->allowedNames();
    MexBasicRandom random(static_cast<int>(seed));
    // Thinning comes before shuffling here, unlike in the unseeded version. The seeded draws must
    // act on the name-ordered list; shuffling first, with a generator that ignores the seed, would
    // let the same seed pick different names.
    thinOut(names, count, random);
    shuffle(names);
    return names;
}

std::ostream& operator<<(std::ostream& out, const VLPhysIngredientDataStore& store)
{
    baseWriteDebugStart(out, "VLPhysIngredientDataStore", &store);
    out << "pImpl_ ";
    baseWriteAddress(out, store.pImpl_);
    out << std::endl;
    baseWriteDebugEnd(out, "VLPhysIngredientDataStore", &store);
    return out;
}
