#pragma once
// The spell ingredients of "data/ingredients.dat", with the spell each makes at each alignment
// once the spells are read:
//     ingredient
//     {
//     name toadstool
//     portmanteautexture gui/pm/toadstool.bmp
//     displaystring ids_ing_toadstool
//     allowed_in_random_selection yes
//     }
// The first entry of a name wins; other top-level lines are passed over.

#include "containers/string.hpp"
#include "containers/vector.hpp"
#include "game/data/handheldobjectdata.hpp"
#include "system/pathname.hpp"

#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <string_view>

class VLPhysSpellData;

class VLPhysIngredientData : public VLPhysHandHeldObjectData
{
public:
    VLPhysIngredientData(const string& name, std::int32_t displayStringId, const string& portmanteauTexture,
                         bool allowedInRandomSelection);

    const string& portmanteauTexture() const { return portmanteauTexture_; }
    bool allowedInRandomSelection() const { return allowedInRandomSelection_; }
    bool hasSpell(std::int32_t alignment) const;
    // Null for an alignment without a spell.
    const VLPhysSpellData* spell(std::int32_t alignment) const;
    // Kept under the spell's alignment unless that alignment has one already.
    void addSpell(const VLPhysSpellData& spell);

    friend std::ostream& operator<<(std::ostream& out, const VLPhysIngredientData& data);

private:
    string portmanteauTexture_;
    std::map<std::int32_t, const VLPhysSpellData*> spells_;
    bool allowedInRandomSelection_;
};

class VLPhysIngredientDataStoreImpl
{
public:
    // The ingredients of "data/ingredients.dat", read on the first call.
    static VLPhysIngredientDataStoreImpl& instance();

    explicit VLPhysIngredientDataStoreImpl(const SysPathName& path);

    // Null for a name that is no ingredient; the spells-linked flag is not looked at.
    VLPhysIngredientData* lookup(std::string_view name) const;
    bool spellsLinked() const { return spellsLinked_; }
    void setSpellsLinked() { spellsLinked_ = true; }
    // Every ingredient deleted, the file read again; the spells are linked afresh.
    void reload();

    bool isIngredient(std::string_view name) const { return lookup(name) != nullptr; }
    // The names of the ingredients allowed at random, in name order.
    ctl_vector<string> allowedNames() const;

    friend std::ostream& operator<<(std::ostream& out, const VLPhysIngredientDataStoreImpl& impl);

private:
    void read();

    SysPathName path_;
    std::map<string, std::unique_ptr<VLPhysIngredientData>> ingredients_;
    bool spellsLinked_ = false;
};

class VLPhysIngredientDataStore
{
public:
    static VLPhysIngredientDataStore& instance();

    bool isIngredient(std::string_view name) const;
    // Links the spells first when they are not; null for a name that is no ingredient.
    const VLPhysIngredientData* ingredient(std::string_view name) const;
    // Up to count distinct names of ingredients allowed at random, in random order.
    ctl_vector<string> randomSelection(std::size_t count) const;
    // The same set of names for the same count, seed and file on every machine.
    ctl_vector<string> randomSelection(std::size_t count, std::uint32_t seed) const;

    friend std::ostream& operator<<(std::ostream& out, const VLPhysIngredientDataStore& store);

private:
    VLPhysIngredientDataStore();
    VLPhysIngredientDataStoreImpl* pImpl_;
};
