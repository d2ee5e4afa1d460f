#pragma once
// The kinds of collectable objects.

#include <cstdint>

enum VLLogHandHeldObjectType : std::int32_t
{
    FOOD = 0,
    CAMPAIGN_ARTIFACT = 1,
    ENCHANTED_ITEM = 2,
    MANA_SPRITE = 3,
    INGREDIENT_OBJECT = 4,
    TALISMAN_OBJECT = 5
};
