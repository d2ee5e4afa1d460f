/*
 * Tests whether a model carries the links its weapons attach to, and reports a recoverable user
 * error when it does not, so that the caller can refuse to make the actor or weapon. Both entry
 * points load the model by name, take its prototype entity from the repository and search it with
 * hasLink. The class test walks the class's weapon names and keeps its verdict in a static map.
 * The overhead test looks at one weapon and keeps nothing, so each failing call reports again.
 */
#include "game/logic/actors/impl/weaponlinkcheck.hpp"

#include "base/usererror.hpp"
#include "game/data/dataparser.hpp"
#include "game/data/objectdata.hpp"
#include "game/data/weapondata.hpp"
#include "world/entity.hpp"
#include "world/entityrepository.hpp"

#include <map>
#include <ostream>
#include <string>

namespace
{
// One link is enough: the weapon's main link is tried first, then the additional ones in order.
// The entity found is not used.
bool hasLink(const W4dEntity& model, const VLPhysWeaponData& weapon)
{
    W4dEntity* pLink = nullptr;
    if (model.findLink(std::string_view(weapon.weaponLink().c_str()), &pLink))
        return true;
    for (const string& name : weapon.additionalWeaponLinks())
        if (model.findLink(std::string_view(name.c_str()), &pLink))
            return true;
    return false;
}

bool check(const VLPhysObjectData& data, const W4dEntity& model, const std::string& modelName)
{
    const VLPhysDataParser& parser = VLPhysDataParser::instance();
    for (const string& name : data.weaponNames())
    {
        const VLPhysWeaponData* pWeapon = parser.weaponData(std::string_view(name.c_str()));
        // A weapon without data passes, and so does a linear ranged spell of a wizard, whatever
        // its links. The first other weapon without a link ends the loop, so a call reports at
        // most one error.
        if (!pWeapon || (data.actorType() == WIZARD && pWeapon->type() == SPELL_RANGED_LINEAR) ||
            hasLink(model, *pWeapon))
            continue;
        BaseUserError& errors = BaseUserError::instance();
        errors.setErrorType(BaseUserError::RECOVERABLE);
        errors.stream() << "The class \"" << data.name() << "\" names the weapon \"" << name << "\", whose link \""
                        << pWeapon->weaponLink() << "\" the model \"" << modelName << "\" lacks: no actor is made"
                        << std::endl;
        return false;
    }
    return true;
}
} // namespace

bool vlLogModelHasWeaponLinks(std::string_view className)
{
    const VLPhysObjectData* pData = VLPhysDataParser::instance().objectData(className);
    // An unknown class passes, as does one whose model yields no prototype below. Neither result
    // is stored, so a later call looks again.
    if (!pData)
        return true;
    W4dEntityRepository& repository = W4dEntityRepository::instance();
    const string modelName(className);
    repository.ensureLoaded(modelName);
    CtlCountedPtr<W4dEntity> prototype;
    repository.prototypeEntity(&prototype, modelName);
    if (!prototype.isSet())
        return true;
    // By class and model: a reloaded model is another prototype.
    static std::map<std::pair<std::string, const W4dEntity*>, bool> checked;
    const auto key = std::make_pair(std::string(className), static_cast<const W4dEntity*>(&*prototype));
    const auto found = checked.find(key);
    if (found != checked.end())
        return found->second;
    // Stored whether true or false, so a failing class is reported once per prototype and not at
    // each call.
    const bool ok = check(*pData, *prototype, std::string(className));
    checked.emplace(key, ok);
    return ok;
}

bool vlLogOverheadModelHasLink(std::string_view name)
{
    const string modelName(name);
    const VLPhysWeaponData* pWeapon = VLPhysDataParser::instance().weaponData(name);
    W4dEntityRepository& repository = W4dEntityRepository::instance();
    repository.ensureLoaded(modelName);
    CtlCountedPtr<W4dEntity> prototype;
    repository.prototypeEntity(&prototype, modelName);
    // Unlike in the class test, missing weapon data or a missing prototype is a failure here.
    if (pWeapon && prototype.isSet() && hasLink(*prototype, *pWeapon))
        return true;
    BaseUserError& errors = BaseUserError::instance();
    errors.setErrorType(BaseUserError::RECOVERABLE);
    errors.stream() << "The overhead weapon \"" << modelName << "\" strikes from the link \""
                    << (pWeapon ? pWeapon->weaponLink() : string()) << "\", which the model \"" << modelName
                    << "\" lacks" << (pWeapon ? "" : " (the weapon data are missing)") << ": no weapon is made"
                    << std::endl;
    return false;
}
