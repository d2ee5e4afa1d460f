#pragma once
// VLLogIngredientObject: a spell ingredient of "data/ingredients.dat" lying in the world. Only
// the local player's wizard with room on its shelf collects one, when ordered to (never by
// itself); the ingredient goes onto the wizard's shelf and the object ends. It follows a reload
// of the game data to its ingredient's new record.
//
// Saved after the hand-held object with the ingredient's name in raw mode (a 4-byte length, the
// characters); a name the data lacks fails the read.

#include "game/logic/actors/handheldobject.hpp"

#include "containers/string.hpp"
#include "game/data/dataparser.hpp"

#include <cstdint>
#include <iosfwd>
#include <string_view>

class VLPhysIngredientData;

class VLLogIngredientObject : public VLLogHandHeldObject, public VLPhysDataObserver
{
public:
    using PerBase = VLLogHandHeldObject;

    // The name must be an ingredient of the data.
    explicit VLLogIngredientObject(std::string_view ingredientName);
    VLLogIngredientObject(std::uint32_t worldId, std::string_view ingredientName);
    explicit VLLogIngredientObject(PerConstructor);
    ~VLLogIngredientObject() override;

    bool isCollectableBy(const VLLogActor& actor) const override;
    const VLPhysHandHeldObjectData& typeData() const override;
    VLLogHandHeldObjectType objectType() const override { return INGREDIENT_OBJECT; }
    // Onto a wizard's shelf (nothing for another actor); the object ends.
    void onPickedUp(VLLogActor& actor) override;
    void dataReloaded() override;

    const string& ingredientName() const { return ingredientName_; }

    static const char* perClassName() { return "VLLogIngredientObject"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogIngredientObject& object);
    friend void perRead(PerIstream& in, VLLogIngredientObject& object);

    // "VLLogIngredientObject start" and "VLLogIngredientObject end", each on its own line.
    friend std::ostream& operator<<(std::ostream& out, const VLLogIngredientObject& object);

private:
    void observeData();

    string ingredientName_;
    const VLPhysIngredientData* pIngredientData_ = nullptr;
    bool observing_ = false;
};
