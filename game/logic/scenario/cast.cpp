/*
 * Forwards the cast's operations to its implementation, which owns the characters and keeps the
 * label map, the player character and the stage in step. Bulk removal walks a separate list and
 * sends each match through remove, so the stage and player character links are dropped before a
 * character is deleted. Saving writes the implementation as a pointer and reading restores it; a
 * cast made with PerConstructor has none until it is read, and the operations dereference it
 * without a test.
 */
#include "game/logic/scenario/cast.hpp"

#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/scenario/impl/castimpl.hpp"
#include "game/logic/scenario/scoresheet.hpp"

#include "game/logic/scenario/impl/ownedbody.hpp"

#include <ostream>
#include <string>

namespace
{
const std::string banner(76, '*');
} // namespace

VLLogCastOfCharacters::VLLogCastOfCharacters() : pImpl_(new VLLogCastOfCharactersImpl) {}

VLLogCastOfCharacters::VLLogCastOfCharacters(PerConstructor) : pImpl_(nullptr) {}

VLLogCastOfCharacters::~VLLogCastOfCharacters()
{
    // Null when the cast was made for reading and never read; deleting null does nothing.
    delete pImpl_;
}

bool VLLogCastOfCharacters::contains(const VLLogCharacterLabel& label) const
{
    return pImpl_->find(label) != nullptr;
}

void VLLogCastOfCharacters::add(VLLogCharacterData* pCharacter)
{
    pImpl_->add(pCharacter);
}

VLLogCharacterData& VLLogCastOfCharacters::find(const VLLogCharacterLabel& label)
{
    return *pImpl_->find(label);
}

const VLLogCharacterData& VLLogCastOfCharacters::find(const VLLogCharacterLabel& label) const
{
    return *pImpl_->find(label);
}

void VLLogCastOfCharacters::remove(const VLLogCharacterLabel& label)
{
    pImpl_->remove(label);
}

ctl_pvector<VLLogCharacterData> VLLogCastOfCharacters::characters() const
{
    ctl_pvector<VLLogCharacterData> all;
    all.reserve(pImpl_->characters_.size());
    for (const auto& entry : pImpl_->characters_)
        all.push_back(entry.second);
    return all;
}

void VLLogCastOfCharacters::removeWhere(bool (*matches)(const VLLogCharacterData&))
{
    // characters() returns its own list of pointers, so remove can erase from the map while this
    // loop runs; walking characters_ directly would leave the loop on an erased entry. The label
    // handed to remove belongs to the character being deleted, which works because remove uses it
    // only for the lookup, before the delete.
    for (VLLogCharacterData* pCharacter : characters())
        if (matches(*pCharacter))
            remove(pCharacter->label());
}

void VLLogCastOfCharacters::removeCameos()
{
    removeWhere([](const VLLogCharacterData& character) { return character.isCameo(); });
}

void VLLogCastOfCharacters::removeDead()
{
    removeWhere([](const VLLogCharacterData& character) { return character.isDead(); });
}

bool VLLogCastOfCharacters::rekey(VLLogCharacterData& character, const VLLogCharacterLabel& oldLabel)
{
    return pImpl_->rekey(character, oldLabel);
}

bool VLLogCastOfCharacters::hasPcCharacter() const
{
    return pImpl_->pPcCharacter_ != nullptr;
}

VLLogCharacterData& VLLogCastOfCharacters::pcCharacter()
{
    return *pImpl_->pPcCharacter_;
}

const VLLogCharacterData& VLLogCastOfCharacters::pcCharacter() const
{
    return *pImpl_->pPcCharacter_;
}

void VLLogCastOfCharacters::setPcCharacter(const VLLogCharacterLabel& label)
{
    pImpl_->pPcCharacter_ = pImpl_->find(label);
}

ctl_pvector<VLLogCharacterData> VLLogCastOfCharacters::partyMembers(const VLLogScoreSheet& sheet) const
{
    // Dereferences the stored pointer, so a player character must be set. The sheet is asked by
    // name alone: two characters with the same name and different class names get the same answer.
    const VLLogCharacterData& pc = pcCharacter();
    ctl_pvector<VLLogCharacterData> members;
    for (const auto& entry : pImpl_->characters_)
        if (entry.second != &pc &&
            sheet.disposition(entry.first.name, pc.label().name) == Disposition::PARTY_MEMBER)
            members.push_back(entry.second);
    return members;
}

void VLLogCastOfCharacters::putOnStage(const VLLogCharacterLabel& label)
{
    pImpl_->putOnStage(find(label));
}

void VLLogCastOfCharacters::takeOffStage(const VLLogCharacterLabel& label)
{
    pImpl_->takeOffStage(find(label));
}

std::size_t VLLogCastOfCharacters::onStageCount() const
{
    return pImpl_->onStage_.size();
}

VLLogCharacterData& VLLogCastOfCharacters::onStage(std::size_t index) const
{
    return *pImpl_->onStage_[index];
}

void VLLogCastOfCharacters::clearStage()
{
    // Each pass asks for the last entry afresh, because takeOffStage changes the list. That entry
    // is in the list, so every pass shortens the stage by one and the loop ends.
    while (!pImpl_->onStage_.empty())
        pImpl_->takeOffStage(*pImpl_->onStage_.back());
}

void perWrite(PerOstream& out, const VLLogCastOfCharacters& cast)
{
    out << static_cast<const VLLogCastOfCharactersImpl*>(cast.pImpl_);
}

void perRead(PerIstream& in, VLLogCastOfCharacters& cast)
{
    vlLogReadOwnedBody(in, cast.pImpl_, "VLLogCastOfCharacters: the cast's contents are missing");
}

std::ostream& operator<<(std::ostream& out, const VLLogCastOfCharacters& cast)
{
    out << '\n' << banner << "\nVLLogCastOfCharacters...\n\nPC Character: ";
    if (cast.hasPcCharacter())
        out << cast.pcCharacter().label();
    else
        out << "[none]";
    out << '\n';
    for (const auto& entry : cast.pImpl_->characters_)
        out << *entry.second << '\n';
    return out << banner << "\n\n";
}
