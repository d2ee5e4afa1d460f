// The wizard's mana sprites: whether and which to use, and the sprites of a wizard that re-enters
// a battle.

#include "game/logic/spells/wizard.hpp"

#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/inventory.hpp"
#include "game/logic/actors/manasprite.hpp"
#include "game/logic/scenario/race.hpp"

#include "game/data/dataparser.hpp"
#include "game/data/generaldata.hpp"
#include "maths/transform3d.hpp"

namespace
{
// Income that refills the deficit within this many seconds makes a sprite needless.
constexpr float refillHorizon = 10.0f;

// Shared by manaOutlook and useManaSprite, so both pick the same sprite as long as the inventory
// has not changed in between.
VLLogUseableInventoryObject* firstSpriteNotInTransfer(const VLLogInventory& inventory)
{
    for (VLLogUseableInventoryObject* pObject : inventory.useableObjects())
        if (pObject && pObject->objectType() == MANA_SPRITE && !pObject->isInTransfer())
            return pObject;
    return nullptr;
}
} // namespace

bool VLLogWizard::hasManaSprites() const
{
    return inventory().hasManaSprites();
}

bool VLLogWizard::manaOutlook() const
{
    const std::int32_t deficit = maxMana() - mana();
    const float rate = raceObject().manaIncomeRate();
    // A deficit of 50 at 5 mana a second refills in 10 seconds and needs no sprite; at 4 a second
    // it takes 12.5 and the checks go on. The rate test also keeps a zero income out of the
    // division.
    if (rate > 0.0f && static_cast<float>(deficit) / rate <= refillHorizon)
        return false;
    if (deficit < VLLogManaSprite::manaPerSprite())
        return false;
    return firstSpriteNotInTransfer(inventory()) != nullptr;
}

// Does not ask manaOutlook whether a sprite is worthwhile; without a usable sprite nothing
// happens.
void VLLogWizard::useManaSprite()
{
    if (VLLogUseableInventoryObject* pSprite = firstSpriteNotInTransfer(inventory()))
        pSprite->useOn(*this, false);
}

std::int32_t VLLogWizard::giveStartingManaSprites(VLLogWizard& wizard, bool silent)
{
    const float share = VLPhysDataParser::instance().generalData().manaRingsWorthOfSpritesOnReentry();
    const std::int32_t count =
        VLLogManaSprite::reentrySpriteCount(wizard.maxMana(), share, VLLogManaSprite::manaPerSprite());
    std::int32_t given = 0;
    for (std::int32_t i = 0; i < count; ++i)
    {
        VLLogManaSprite* pSprite = VLLogActorMaker::createManaSprite(wizard.globalTransform(), true, i != 0);
        // A failed creation ends the handout, and the result counts only sprites picked up: if the
        // third of five fails, it is 2.
        if (!pSprite)
            break;
        pSprite->pickUp(wizard, silent);
        ++given;
    }
    return given;
}
