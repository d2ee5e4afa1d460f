#pragma once
// Every spell of "data/spells.dat", read completely on first use: by name (the first entry of
// a name) and by index, the position of the entry in the file, 0 to 511 (the network carries
// one flag per index, so a 513th entry is refused). After reading, each ingredient is given
// the spells it makes.

#include "containers/string.hpp"
#include "system/pathname.hpp"

#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

class UtlLineTokeniser;
class VLPhysSpellData;

class VLPhysSpellDataStoreImpl
{
public:
    static constexpr std::size_t maxSpells = 512;

    // The spells of "data/spells.dat", read and linked on the first call.
    static VLPhysSpellDataStoreImpl& instance();

    explicit VLPhysSpellDataStoreImpl(const SysPathName& path);
    ~VLPhysSpellDataStoreImpl();
    VLPhysSpellDataStoreImpl(const VLPhysSpellDataStoreImpl&) = delete;
    VLPhysSpellDataStoreImpl& operator=(const VLPhysSpellDataStoreImpl&) = delete;

    // Every spell deleted, the file read again, the ingredients linked.
    void reload();

    // Null when absent.
    const VLPhysSpellData* spellData(std::string_view name) const;
    const VLPhysSpellData* spellData(std::size_t index) const;
    std::size_t nSpells() const { return byIndex_.size(); }

    friend std::ostream& operator<<(std::ostream& out, const VLPhysSpellDataStoreImpl& impl);

private:
    void readSpellsFile();
    void addSpell(std::unique_ptr<VLPhysSpellData> pSpell, const UtlLineTokeniser& tokeniser);
    void linkIngredients();
    void clear();

    SysPathName path_;
    std::map<string, std::unique_ptr<VLPhysSpellData>> byName_;
    std::vector<VLPhysSpellData*> byIndex_;
    // Spells of repeated names: kept for their indexes, found by no name.
    std::vector<std::unique_ptr<VLPhysSpellData>> repeated_;
    std::uint32_t pendingReserve_ = 0;
};

class VLPhysSpellDataStore
{
public:
    static VLPhysSpellDataStore& instance();

    // Null for a name the file does not define.
    const VLPhysSpellData* spellData(std::string_view name) const;
    // Null for an index isValidIndex refuses (indexes from the network are checked here).
    const VLPhysSpellData* spellData(std::size_t index) const;
    bool isValidIndex(std::size_t index) const;
    bool contains(std::string_view name) const;

    friend std::ostream& operator<<(std::ostream& out, const VLPhysSpellDataStore& store);

private:
    VLPhysSpellDataStore();
    VLPhysSpellDataStoreImpl* pImpl_;
};
