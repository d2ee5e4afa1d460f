/*
 * Reads the dialog items of the portmanteau's pieces in the constructor and keeps the results in a
 * private implementation object, from which the const getters answer without going back to the
 * properties. Models, depths and sounds are taken straight from two items; the spell pictures need
 * a further step, readPlacements, which turns picture names into indexes of the atlas layout. The
 * tooltip items and the portmanteau are held by address, so they must outlive this object. Spell
 * costs are not stored: each question goes to the portmanteau, and the fraction is taken against
 * the maximum mana given at construction.
 */
#include "game/screens/campaign/portmanteauartdata.hpp"

#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/core/widgetproperties.hpp"

#include "game/logic/spells/portmanteau.hpp"

#include "base/debugprint.hpp"
#include "render/texmanager.hpp"
#include "render/texture.hpp"
#include "render/txwlayout.hpp"
#include "utility/textutilities.hpp"

#include <limits>
#include <ostream>

// Filled by the constructor and afterwards read through const getters. The initial values are what
// the getters see when readPlacements returns early.
class VLGuiPortmanteauArtDataImpl
{
public:
    string ingredientModel;
    float ingredientDepth = 0.0f;
    string talismanModel;
    string manaRingModel;
    string spellModel;
    float manaRingRelativeDepth = 0.0f;
    float spellRelativeDepth = 0.0f;
    float spellRadius = 0.0f;
    RenTexture placeholderTexture;
    bool hasPlacements = false;
    std::size_t placeholderPlacement = 0;
    // LAW, CHAOS, NEUTRAL.
    std::size_t defaultPlacements[3] = {0, 0, 0};
    // Same order as defaultPlacements. The indexes start at 0, so an index alone could not tell a
    // found picture from a missing one.
    bool hasDefault[3] = {false, false, false};
    // Kept as a double so that costFraction divides in floating point; it is set from an int, so
    // nothing is lost on the way back.
    double maximumMana = 0.0;
    const VLLogPortmanteau* pPortmanteau = nullptr;
    // These two point at the dialog's own items and are not owned.
    const VLGuiDialogItemData* pIngredientToolTip = nullptr;
    const VLGuiDialogItemData* pTalismanToolTip = nullptr;
    string ingredientPickupSound;
    string ingredientDropSound;
    string talismanPickupSound;
    string talismanDropSound;
};

namespace
{
// The property's first value; a warning naming the dialog, the item and the property when the
// item lacks it.
string required(const VLGuiDialogItemData& item, std::string_view name)
{
    if (!item.hasProperty(name))
    {
        vlGuiWarnAboutItem(item) << " has no property '" << name << "': it reads as empty" << std::endl;
        return string();
    }
    return vlGuiFirstValue(item, name);
}

float requiredNumber(const VLGuiDialogItemData& item, std::string_view name)
{
    return float(utlLeadingDecimal(required(item, name).view()));
}

// For properties that may be left out: a missing one gives an empty string and no warning, where
// required would warn.
string optional(const VLGuiDialogItemData& item, std::string_view name)
{
    return item.hasProperty(name) ? vlGuiFirstValue(item, name) : string();
}

// Loads the atlas and looks up the placeholder picture first, since the other indexes are of use
// only with it. When that fails it returns with hasPlacements false and does not look at the three
// default pictures, so no warnings about them follow.
void readPlacements(VLGuiPortmanteauArtDataImpl& impl, const VLGuiDialogItemData& talismans)
{
    const ctl_vector<string> placeholder = talismans.property("TXW_Placeholder_Texture");
    if (placeholder.empty())
        vlGuiWarnAboutItem(talismans) << " has no property 'TXW_Placeholder_Texture': the spell pictures stay as "
                                         "modelled"
                                      << std::endl;
    const string textureName = placeholder.empty() ? string() : placeholder[0];
    // With a single value the texture is named but no picture; the name is then empty and the
    // search in the layout below decides.
    const string pictureName = placeholder.size() < 2 ? string() : placeholder[1];
    if (!textureName.empty())
        impl.placeholderTexture = RenTexManager::instance().createTexture(textureName.view());

    // The texture handle is asked even when no texture was created above, hence the test for a
    // layout before taking it.
    const RenTXWLayout* pLayout = impl.placeholderTexture.hasLayout() ? impl.placeholderTexture.layout() : nullptr;
    // The find writes the index straight into the implementation; a null layout ends the test
    // before it is used.
    if (!pLayout || !pLayout->find(pictureName.view(), impl.placeholderPlacement))
    {
        // A missing property was already reported above, so this warning is kept for one that is
        // there but leads to no picture.
        if (!placeholder.empty())
            vlGuiWarnAboutItem(talismans) << " names the placeholder picture '" << pictureName << "' of '"
                                          << textureName
                                          << "', which no atlas layout holds: the spell pictures stay as modelled"
                                          << std::endl;
        return;
    }
    // Set before the defaults are read: a default picture that is not found affects its own
    // alignment alone and leaves the placeholder usable.
    impl.hasPlacements = true;
    // The order must match the numeric values of Alignment, because defaultPlacement uses the
    // value as the index into the results: 0 law, 1 chaos, 2 neutral.
    static const char* const defaults[3] = {"TXW_Default_Law_Index", "TXW_Default_Chaos_Index",
                                            "TXW_Default_Neutral_Index"};
    for (int a = 0; a < 3; ++a)
    {
        const string name = required(talismans, defaults[a]);
        impl.hasDefault[a] = pLayout->find(name.view(), impl.defaultPlacements[a]);
        // The name is empty when the property is missing, and required has warned of that already;
        // the test avoids a second warning.
        if (!impl.hasDefault[a] && !name.empty())
            vlGuiWarnAboutItem(talismans) << " names the picture '" << name << "' for " << defaults[a]
                                          << ", which the atlas layout lacks" << std::endl;
    }
}
} // namespace

VLGuiPortmanteauArtData::VLGuiPortmanteauArtData(const VLGuiDialogData& dialog, const VLLogPortmanteau& portmanteau,
                                                 int maximumMana)
    : pImpl_(std::make_unique<VLGuiPortmanteauArtDataImpl>())
{
    VLGuiPortmanteauArtDataImpl& impl = *pImpl_;
    impl.maximumMana = maximumMana;
    impl.pPortmanteau = &portmanteau;
    impl.pTalismanToolTip = &dialog.itemData("Talisman_Tooltip");
    impl.pIngredientToolTip = &dialog.itemData("Ingredient_Tooltip");

    const VLGuiDialogItemData& ingredients = dialog.itemData("All_Ingredients");
    impl.ingredientDepth = ingredients.depth();
    impl.ingredientModel = ingredients.model();
    impl.ingredientPickupSound = optional(ingredients, "Pickup_Sound");
    impl.ingredientDropSound = optional(ingredients, "Drop_Sound");

    const VLGuiDialogItemData& talismans = dialog.itemData("All_Talismans");
    impl.talismanModel = talismans.model();
    impl.manaRingModel = required(talismans, "Mana_Ring_Model");
    impl.spellModel = required(talismans, "Spell_Model");
    impl.manaRingRelativeDepth = requiredNumber(talismans, "Mana_Ring_Relative_Depth");
    impl.spellRelativeDepth = requiredNumber(talismans, "Spell_Relative_Depth");
    impl.spellRadius = requiredNumber(talismans, "Spell_Radius");
    impl.talismanPickupSound = optional(talismans, "Pickup_Sound");
    impl.talismanDropSound = optional(talismans, "Drop_Sound");

    readPlacements(impl, talismans);
}

// The texture handle lets its body go with the implementation.
VLGuiPortmanteauArtData::~VLGuiPortmanteauArtData() = default;

// The strings and the texture are returned by reference into the implementation, so callers must
// not keep them beyond this object's life.
const string& VLGuiPortmanteauArtData::ingredientModel() const { return pImpl_->ingredientModel; }
float VLGuiPortmanteauArtData::ingredientDepth() const { return pImpl_->ingredientDepth; }
const string& VLGuiPortmanteauArtData::talismanModel() const { return pImpl_->talismanModel; }
const string& VLGuiPortmanteauArtData::manaRingModel() const { return pImpl_->manaRingModel; }
const string& VLGuiPortmanteauArtData::spellModel() const { return pImpl_->spellModel; }
float VLGuiPortmanteauArtData::manaRingRelativeDepth() const { return pImpl_->manaRingRelativeDepth; }
float VLGuiPortmanteauArtData::spellRelativeDepth() const { return pImpl_->spellRelativeDepth; }
float VLGuiPortmanteauArtData::spellRadius() const { return pImpl_->spellRadius; }
const RenTexture& VLGuiPortmanteauArtData::placeholderTexture() const { return pImpl_->placeholderTexture; }
bool VLGuiPortmanteauArtData::hasPlacements() const { return pImpl_->hasPlacements; }
std::size_t VLGuiPortmanteauArtData::placeholderPlacement() const { return pImpl_->placeholderPlacement; }

bool VLGuiPortmanteauArtData::defaultPlacement(Alignment alignment, std::size_t* pIndex) const
{
    const int a = int(alignment);
    // The range is tested before the array is read: an alignment of value 3 gives false instead of
    // reading past the three entries.
    if (!pImpl_->hasPlacements || a < 0 || a > 2 || !pImpl_->hasDefault[a])
        return false;
    *pIndex = pImpl_->defaultPlacements[a];
    return true;
}

const VLGuiDialogItemData& VLGuiPortmanteauArtData::ingredientToolTipItem() const { return *pImpl_->pIngredientToolTip; }
const VLGuiDialogItemData& VLGuiPortmanteauArtData::talismanToolTipItem() const { return *pImpl_->pTalismanToolTip; }
// The four sound tests look at the stored string, so a property whose first value is empty counts
// as no sound, just like a missing property.
bool VLGuiPortmanteauArtData::hasIngredientPickupSound() const { return !pImpl_->ingredientPickupSound.empty(); }
bool VLGuiPortmanteauArtData::hasIngredientDropSound() const { return !pImpl_->ingredientDropSound.empty(); }
bool VLGuiPortmanteauArtData::hasTalismanPickupSound() const { return !pImpl_->talismanPickupSound.empty(); }
bool VLGuiPortmanteauArtData::hasTalismanDropSound() const { return !pImpl_->talismanDropSound.empty(); }
const string& VLGuiPortmanteauArtData::ingredientPickupSound() const { return pImpl_->ingredientPickupSound; }
const string& VLGuiPortmanteauArtData::ingredientDropSound() const { return pImpl_->ingredientDropSound; }
const string& VLGuiPortmanteauArtData::talismanPickupSound() const { return pImpl_->talismanPickupSound; }
const string& VLGuiPortmanteauArtData::talismanDropSound() const { return pImpl_->talismanDropSound; }

// Asked anew at each call and not remembered here.
std::int32_t VLGuiPortmanteauArtData::spellCost(const VLPhysSpellData& spell) const
{
    return pImpl_->pPortmanteau->spellCost(spell);
}

// A cost of 30 with a maximum of 120 gives 0.25; a cost of 150 gives 1.25, which is over the
// limit.
double VLGuiPortmanteauArtData::costFraction(const VLPhysSpellData& spell) const
{
    // Without this, a free spell with a maximum of 0 would give 0/0, which is not a number, and a
    // negative maximum would turn positive costs into negative fractions.
    if (pImpl_->maximumMana <= 0.0)
        return std::numeric_limits<double>::infinity();
    return double(spellCost(spell)) / pImpl_->maximumMana;
}

int VLGuiPortmanteauArtData::maximumMana() const
{
    return int(pImpl_->maximumMana);
}

// Writes the opening and closing debug marks with the object's address between them no fields.
std::ostream& operator<<(std::ostream& out, const VLGuiPortmanteauArtData& data)
{
    baseWriteDebugStart(out, "VLGuiPortmanteauArtData", &data);
    baseWriteDebugEnd(out, "VLGuiPortmanteauArtData", &data);
    return out;
}
