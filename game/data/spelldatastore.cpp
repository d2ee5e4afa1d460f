/*
 * Loads the spell definitions into two look-ups over one set of objects: byName_ and repeated_ own
 * the spells, and byIndex_ points at them in file order. reload runs the whole path, from emptying
 * the containers through parsing to handing the named spells to the ingredient store.
 * VLPhysSpellDataStore is a thin front that forwards to the one shared implementation, whose
 * creation triggers the reading.
 */
#include "game/data/spelldatastore.hpp"

#include "base/debugprint.hpp"
#include "game/data/dataerror.hpp"
#include "game/data/ingredientdata.hpp"
#include "game/data/spelldata.hpp"
#include "system/datafile.hpp"
#include "utility/linetokeniser.hpp"
#include "utility/textutilities.hpp"

#include <ostream>

VLPhysSpellDataStoreImpl& VLPhysSpellDataStoreImpl::instance()
{
    static VLPhysSpellDataStoreImpl impl(SysPathName("data/spells.dat"));
    return impl;
}

VLPhysSpellDataStoreImpl::VLPhysSpellDataStoreImpl(const SysPathName& path) : path_(path)
{
    reload();
}

VLPhysSpellDataStoreImpl::~VLPhysSpellDataStoreImpl()
{
    clear();
}

void VLPhysSpellDataStoreImpl::reload()
{
    // Only notes the room wanted; addSpell reserves it with the first spell, so a file without
    // spells reserves nothing.
    pendingReserve_ = 64;
    clear();
    readSpellsFile();
    linkIngredients();
}

void VLPhysSpellDataStoreImpl::readSpellsFile()
{
    utlReportInformation("Parsing spell types data file.");
    const auto pStream = sysOpenDataFile(path_);
    UtlLineTokeniser tokeniser(*pStream, path_, UtlLineTokeniser::CONVERT_TO_LOWER_CASE);
    for (; !tokeniser.finished(); tokeniser.parseNextLine())
        if (tokeniser.tokens()[0] == "spell")
            addSpell(std::make_unique<VLPhysSpellData>(tokeniser), tokeniser);
}

void VLPhysSpellDataStoreImpl::addSpell(std::unique_ptr<VLPhysSpellData> pSpell, const UtlLineTokeniser& tokeniser)
{
    if (byIndex_.size() >= maxSpells)
    {
        vlPhysReportDataError(tokeniser, "spell " + std::string(pSpell->name().c_str()) +
                                             " refused: a game holds at most 512 spells");
        return;
    }
    // The size before the push is the position the spell is about to take: 0 for the first, 511
    // for the last one accepted.
    pSpell->setIndex(static_cast<std::int32_t>(byIndex_.size()));
    if (pendingReserve_ > 0)
    {
        byIndex_.reserve(pendingReserve_);
        pendingReserve_ = 0;
    }
    // Must come before the moves below, which leave pSpell empty. With the names a, b, a the
    // indexes are 0, 1, 2: "a" finds index 0, and the third spell goes to repeated_, which keeps
    // the pointer at index 2 valid.
    byIndex_.push_back(pSpell.get());
    if (byName_.count(pSpell->name()) == 0)
        byName_.emplace(pSpell->name(), std::move(pSpell));
    else
        repeated_.push_back(std::move(pSpell));
}

void VLPhysSpellDataStoreImpl::linkIngredients()
{
    VLPhysIngredientDataStoreImpl& ingredients = VLPhysIngredientDataStoreImpl::instance();
    // Walks the names, so a spell in repeated_ is linked to no ingredient; a spell whose
    // ingredient is not found is passed over.
    for (const auto& [name, pSpell] : byName_)
        if (VLPhysIngredientData* pIngredient = ingredients.lookup(pSpell->associatedIngredient()))
            pIngredient->addSpell(*pSpell);
    ingredients.setSpellsLinked();
}

void VLPhysSpellDataStoreImpl::clear()
{
    byIndex_.clear();
    byName_.clear();
    repeated_.clear();
}

const VLPhysSpellData* VLPhysSpellDataStoreImpl::spellData(std::string_view name) const
{
    // Compares the name as given, without changing its case, although the file is read in lower
    // case.
    const auto it = byName_.find(string(name));
    return it == byName_.end() ? nullptr : it->second.get();
}

const VLPhysSpellData* VLPhysSpellDataStoreImpl::spellData(std::size_t index) const
{
    return index < byIndex_.size() ? byIndex_[index] : nullptr;
}

std::ostream& operator<<(std::ostream& out, const VLPhysSpellDataStoreImpl& impl)
{
    baseWriteDebugStart(out, "VLPhysSpellDataStoreImpl", &impl);
    baseWriteDebugEnd(out, "VLPhysSpellDataStoreImpl", &impl);
    return out;
}

VLPhysSpellDataStore& VLPhysSpellDataStore::instance()
{
    static VLPhysSpellDataStore store;
    return store;
}

// The pointer is not owned. The implementation is complete before this constructor ends, so at
// exit it is destroyed after the store.
VLPhysSpellDataStore::VLPhysSpellDataStore() : pImpl_(&VLPhysSpellDataStoreImpl::instance()) {}

const VLPhysSpellData* VLPhysSpellDataStore::spellData(std::string_view name) const
{
    return pImpl_->spellData(name);
}

const VLPhysSpellData* VLPhysSpellDataStore::spellData(std::size_t index) const
{
    return pImpl_->spellData(index);
}

bool VLPhysSpellDataStore::isValidIndex(std::size_t index) const
{
    return index < pImpl_->nSpells();
}

bool VLPhysSpellDataStore::contains(std::string_view name) const
{
    return pImpl_->spellData(name) != nullptr;
}

std::ostream& operator<<(std::ostream& out, const VLPhysSpellDataStore& store)
{
    baseWriteDebugStart(out, "VLPhysSpellDataStore", &store);
    out << "pImpl_ ";
    baseWriteAddress(out, store.pImpl_);
    out << std::endl;
    baseWriteDebugEnd(out, "VLPhysSpellDataStore", &store);
    return out;
}
