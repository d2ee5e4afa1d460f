#pragma once
// VLGuiPortmanteauArtData: what the portmanteau's talismans, ingredients and previews share, read
// once from the dialog "Portmanteau": the models and depths of the items "All_Ingredients" and
// "All_Talismans", the spell pictures' atlas, the tooltip items and the pick-up and drop sounds;
// and the portmanteau with the character's maximum mana, which price the spells.
//
// "All_Talismans" gives "Mana_Ring_Model", "Spell_Model", "Mana_Ring_Relative_Depth",
// "Spell_Relative_Depth", "Spell_Radius", "TXW_Placeholder_Texture" (the atlas texture and the
// name of the placeholder picture in it) and "TXW_Default_Law_Index", "TXW_Default_Chaos_Index"
// and "TXW_Default_Neutral_Index" (the pictures of an empty talisman); both items may give
// "Pickup_Sound" and "Drop_Sound". Numbers are read from the first value as the C library reads
// them. A property other than the sounds that the item lacks gives a warning naming the dialog,
// the item and the property, and reads as empty or 0.
//
// The placements are the atlas layout's picture indexes. They are set only when the texture has a
// layout holding the placeholder's picture; without them (hasPlacements false) no spell picture
// is ever shifted, and the models keep the picture they were made with.

#include "game/data/enumerations.hpp"

#include "containers/string.hpp"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>

class RenTexture;
class VLGuiDialogData;
class VLGuiDialogItemData;
class VLGuiPortmanteauArtDataImpl;
class VLLogPortmanteau;
class VLPhysSpellData;

class VLGuiPortmanteauArtData
{
public:
    // The portmanteau is not owned and outlives the art data.
    VLGuiPortmanteauArtData(const VLGuiDialogData& dialog, const VLLogPortmanteau& portmanteau, int maximumMana);
    ~VLGuiPortmanteauArtData();
    VLGuiPortmanteauArtData(const VLGuiPortmanteauArtData&) = delete;
    VLGuiPortmanteauArtData& operator=(const VLGuiPortmanteauArtData&) = delete;

    const string& ingredientModel() const;
    float ingredientDepth() const;
    const string& talismanModel() const;
    const string& manaRingModel() const;
    const string& spellModel() const;
    float manaRingRelativeDepth() const;
    float spellRelativeDepth() const;
    // In the dialog's coordinates.
    float spellRadius() const;

    const RenTexture& placeholderTexture() const;
    bool hasPlacements() const;
    // Only while hasPlacements is true.
    std::size_t placeholderPlacement() const;
    // LAW, CHAOS or NEUTRAL; false, with the index untouched, when the layout lacks the picture
    // or there are no placements.
    bool defaultPlacement(Alignment alignment, std::size_t* pIndex) const;

    const VLGuiDialogItemData& ingredientToolTipItem() const;
    const VLGuiDialogItemData& talismanToolTipItem() const;

    bool hasIngredientPickupSound() const;
    bool hasIngredientDropSound() const;
    bool hasTalismanPickupSound() const;
    bool hasTalismanDropSound() const;
    const string& ingredientPickupSound() const;
    const string& ingredientDropSound() const;
    const string& talismanPickupSound() const;
    const string& talismanDropSound() const;

    // The portmanteau's cost of the spell.
    std::int32_t spellCost(const VLPhysSpellData& spell) const;
    // The cost over the maximum mana; infinite with a maximum of 0 or less, so that every spell
    // shows over the limit.
    double costFraction(const VLPhysSpellData& spell) const;
    int maximumMana() const;

    friend std::ostream& operator<<(std::ostream& out, const VLGuiPortmanteauArtData& data);

private:
    std::unique_ptr<VLGuiPortmanteauArtDataImpl> pImpl_;
};
