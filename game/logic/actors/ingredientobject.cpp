/*
 * Puts a spell ingredient into the world as an object that a wizard can collect. The name
 * identifies it; the record pointer is found from the name and refreshed on each data reload,
 * which requires being registered with the data parser. A pick-up passes the name on to the
 * wizard's shelf, not the object itself.
 */
#include "game/logic/actors/ingredientobject.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/characterinventoryentry.hpp"
#include "game/logic/spells/wizard.hpp"

#include "game/data/ingredientdata.hpp"

#include <ostream>
#include <string>

namespace
{
const VLPhysIngredientData* ingredientData(std::string_view name)
{
    return VLPhysIngredientDataStore::instance().ingredient(name);
}

std::string_view view(const string& text)
{
    return std::string_view(text.c_str(), text.length());
}
} // namespace

VLLogIngredientObject::VLLogIngredientObject(std::string_view ingredientName) : ingredientName_(ingredientName)
{
    observeData();
}

VLLogIngredientObject::VLLogIngredientObject(std::uint32_t worldId, std::string_view ingredientName)
    : VLLogHandHeldObject(worldId), ingredientName_(ingredientName)
{
    observeData();
}

VLLogIngredientObject::VLLogIngredientObject(PerConstructor) : VLLogHandHeldObject(PerConstructor{}) {}

VLLogIngredientObject::~VLLogIngredientObject()
{
    // Still false for an object made for reading whose read failed or never ran, since only
    // observeData registers.
    if (observing_)
        VLPhysDataParser::instance().removeObserver(this);
}

void VLLogIngredientObject::observeData()
{
    pIngredientData_ = ingredientData(view(ingredientName_));
    VLPhysDataParser::instance().addObserver(this);
    observing_ = true;
}

bool VLLogIngredientObject::isCollectableBy(const VLLogActor& actor) const
{
    // The cast comes first, so a non-wizard is turned down before the shelf is asked about.
    const auto* pWizard = dynamic_cast<const VLLogWizard*>(&actor);
    return pWizard && actor.isLocalPlayerWizard() && pWizard->hasFreeIngredientSlot();
}

const VLPhysHandHeldObjectData& VLLogIngredientObject::typeData() const
{
    // Needs a record: an unknown name leaves the pointer null.
    return *pIngredientData_;
}

void VLLogIngredientObject::onPickedUp(VLLogActor& actor)
{
    // A received pick-up can name any mobile actor: only a wizard has a shelf.
    if (auto* pWizard = dynamic_cast<VLLogWizard*>(&actor))
        pWizard->addIngredient(view(ingredientName_));
    // Ends the object for a non-wizard too, though nothing was put on a shelf.
    isDead(true);
}

void VLLogIngredientObject::dataReloaded()
{
    pIngredientData_ = ingredientData(view(ingredientName_));
}

void perWrite(PerOstream& out, const VLLogIngredientObject& object)
{
    out << static_cast<const VLLogHandHeldObject&>(object);
    vlLogWriteRawTypeName(out, object.ingredientName_);
}

void perRead(PerIstream& in, VLLogIngredientObject& object)
{
    in >> static_cast<VLLogHandHeldObject&>(object);
    if (in.failed())
        return;
    const std::string name = vlLogReadRawTypeName(in);
    if (in.failed())
        return;
    // Checked before anything is stored, so a refused object has no name, no record and no
    // registration to undo.
    if (!ingredientData(name))
    {
        in.fail("a saved ingredient object's ingredient \"" + name + "\" is not in the ingredient data");
        return;
    }
    object.ingredientName_ = string(name);
    object.observeData();
}

std::ostream& operator<<(std::ostream& out, const VLLogIngredientObject&)
{
    return out << "VLLogIngredientObject start\n" << "VLLogIngredientObject end\n";
}
