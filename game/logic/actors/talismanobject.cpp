/*
 * Ties a talisman lying in the world to its record in the hand-held object data through its name
 * alone. A pick-up passes the name to the wizard and marks the object dead, so the object itself
 * never enters the portmanteau. Reading checks the name against the data, since typeData depends
 * on it.
 */
#include "game/logic/actors/talismanobject.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/spells/wizard.hpp"

#include "game/data/handheldobjectstore.hpp"

#include <ostream>
#include <string>

namespace
{
std::string_view view(const string& text)
{
    return std::string_view(text.c_str(), text.length());
}
} // namespace

VLLogTalismanObject::VLLogTalismanObject(std::string_view talismanName) : talismanName_(talismanName) {}

VLLogTalismanObject::VLLogTalismanObject(std::uint32_t worldId, std::string_view talismanName)
    : VLLogHandHeldObject(worldId), talismanName_(talismanName)
{
}

VLLogTalismanObject::VLLogTalismanObject(PerConstructor) : VLLogHandHeldObject(PerConstructor{}) {}

bool VLLogTalismanObject::isCollectableBy(const VLLogActor& actor) const
{
    // The cast gives null for an actor that is no wizard, which ends the test below before the
    // wizard is asked whether it can take a talisman.
    const auto* pWizard = dynamic_cast<const VLLogWizard*>(&actor);
    return pWizard && actor.isLocalPlayerWizard() && pWizard->canTakeTalisman();
}

const VLPhysHandHeldObjectData& VLLogTalismanObject::typeData() const
{
    // The dereference relies on the name being in the data: the constructors require it and
    // perRead fails on any other.
    return *VLPhysHandHeldObjectDataStore::instance().talisman(view(talismanName_));
}

void VLLogTalismanObject::onPickedUp(VLLogActor& actor)
{
    // A received pick-up can name any mobile actor: only a wizard has a portmanteau.
    if (auto* pWizard = dynamic_cast<VLLogWizard*>(&actor))
        pWizard->addTalismanOfAlignment(view(talismanName_));
    isDead(true);
}

void perWrite(PerOstream& out, const VLLogTalismanObject& object)
{
    out << static_cast<const VLLogHandHeldObject&>(object) << object.talismanName_;
}

void perRead(PerIstream& in, VLLogTalismanObject& object)
{
    in >> static_cast<VLLogHandHeldObject&>(object) >> object.talismanName_;
    // Checked first, so that a name that was not fully read is not looked up and the earlier error
    // is not followed by a second one.
    if (in.failed())
        return;
    if (!VLPhysHandHeldObjectDataStore::instance().isTalisman(view(object.talismanName_)))
        in.fail("a saved talisman object's type \"" + std::string(object.talismanName_.c_str()) +
                "\" is not in the hand-held object data");
}

std::ostream& operator<<(std::ostream& out, const VLLogTalismanObject&)
{
    return out << "VLLogTalismanObject start\n" << "VLLogTalismanObject end\n";
}
