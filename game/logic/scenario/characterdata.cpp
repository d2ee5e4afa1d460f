/*
 * Manages what a character owns, its body and the spell book reached through that body, and keeps
 * the scenario's cast in step when the character is renamed. The body only carries the spell
 * book's pointer here, so replacing, destroying and reading each delete the old book explicitly.
 * Saving writes the body as a pointer, and reading restores it the same way.
 */
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/scenario/cast.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"

#include "game/logic/scenario/impl/ownedbody.hpp"
#include "game/logic/spells/portmanteau.hpp"

#include "game/data/portmanteaudatarepository.hpp"

#include <ostream>

std::ostream& operator<<(std::ostream& out, const VLLogCharacterLabel& label)
{
    return out << "VLLogCharacterLabel " << label.name << " " << label.className << '\n';
}

VLLogCharacterData::VLLogCharacterData(const VLLogCharacterLabel& label) : pImpl_(new VLLogCharacterDataImpl(label))
{
    pImpl_->setPortmanteau(new VLLogPortmanteau);
}

VLLogCharacterData::VLLogCharacterData(const VLLogCharacterLabel& label, std::string_view portmanteauName)
    : pImpl_(new VLLogCharacterDataImpl(label))
{
    const VLPhysPortmanteauData* pData = VLPhysPortmanteauDataRepository::instance().data(portmanteauName);
    pImpl_->setPortmanteau(pData ? new VLLogPortmanteau(*pData) : new VLLogPortmanteau);
}

VLLogCharacterData::VLLogCharacterData(PerConstructor) : pImpl_(nullptr) {}

VLLogCharacterData::~VLLogCharacterData()
{
    // The spell book goes first, while the body can still lead to it. A character made for reading
    // and never read has no body.
    if (pImpl_)
        delete pImpl_->portmanteau();
    delete pImpl_;
}

void VLLogCharacterData::setPortmanteau(VLLogPortmanteau* pPortmanteau)
{
    VLLogPortmanteau* pOld = pImpl_->portmanteau();
    pImpl_->setPortmanteau(pPortmanteau);
    // Passing the spell book already held must not delete it.
    if (pOld != pPortmanteau)
        delete pOld;
}

void VLLogCharacterData::rename(const string& newName)
{
    // This has to be a copy: label() returns a reference into the body, which would show the new
    // name after setName, and rekey could not find the old entry.
    const VLLogCharacterLabel oldLabel = label();
    pImpl_->setName(newName);
    // rekey changes nothing for a character the cast does not hold, so a character outside the
    // cast just gets its new name.
    if (VLLogCastOfCharacters* pCast = VLLogScenarioImpl::instance().castOfCharacters())
        pCast->rekey(*this, oldLabel);
}

void VLLogCharacterData::setStatistic(VLLogCharacterStatistic which, std::int32_t value)
{
    pImpl_->setStatistic(which, value);
    pImpl_->commitStatistics();
}

void perWrite(PerOstream& out, const VLLogCharacterData& character)
{
    out << static_cast<const VLLogCharacterDataImpl*>(character.pImpl_);
}

void perRead(PerIstream& in, VLLogCharacterData& character)
{
    // Reading puts a new body in place, and the old spell book can be reached only through the old
    // one, so it is deleted first.
    if (character.pImpl_)
        delete character.pImpl_->portmanteau();
    vlLogReadOwnedBody(in, character.pImpl_, "VLLogCharacterData: the character's body is missing");
}

std::ostream& operator<<(std::ostream& out, const VLLogCharacterData& character)
{
    out << "VLLogCharacterData:\n  " << character.label();
    out << "  " << character.experiencePot();
    out << "  Max HP: " << character.maxHitPoints() << '\n'
        << "  Attack: " << character.attack() << '\n'
        << "  Defence: " << character.defence() << '\n'
        << "  Max Mana: " << character.maxMana() << '\n'
        << "  Control Limit: " << character.controlLimit() << '\n'
        << "  Is Dead: " << (character.isDead() ? 1 : 0) << '\n'
        << "  Is Cameo: " << (character.isCameo() ? 1 : 0) << '\n'
        << "  Is On-Stage: " << (character.isOnStage() ? 1 : 0) << '\n';
    out << "  " << character.inventory();
    return out;
}
