/*
 * Keeps the map that owns the characters, and two sorts of borrowed pointers into it: the player
 * character and the stage. Clearing, removing and re-keying drop or redirect the borrowed pointers
 * before they delete a character of the map. Saving writes the characters first and the references
 * after them, and reading relies on that order: it fills the map, reads the references, then
 * checks with holds that they point into the map. Objects left outside the map are deleted at the
 * end of the read.
 */
#include "game/logic/scenario/impl/castimpl.hpp"

#include "game/logic/scenario/characterdata.hpp"

#include "persistence/impl/elements.hpp"
#include "persistence/pvector.hpp"

#include <algorithm>
#include <vector>

VLLogCastOfCharactersImpl::VLLogCastOfCharactersImpl()
{
    onStage_.setPendingReserve(1);
}

VLLogCastOfCharactersImpl::VLLogCastOfCharactersImpl(PerConstructor) : VLLogCastOfCharactersImpl() {}

VLLogCastOfCharactersImpl::~VLLogCastOfCharactersImpl()
{
    clear();
}

void VLLogCastOfCharactersImpl::clear()
{
    // The borrowed pointers go before the characters they point to, so none is left dangling.
    onStage_.clear();
    pPcCharacter_ = nullptr;
    for (auto& entry : characters_)
        delete entry.second;
    characters_.clear();
}

bool VLLogCastOfCharactersImpl::holds(const VLLogCharacterData* pCharacter) const
{
    // The label finds the entry, and comparing pointers decides: another object with an equal
    // label is not held. Null gives false. The label is read from the object itself, so the object
    // must still be alive.
    const auto found = pCharacter ? characters_.find(pCharacter->label()) : characters_.end();
    return found != characters_.end() && found->second == pCharacter;
}

bool VLLogCastOfCharactersImpl::add(VLLogCharacterData* pCharacter)
{
    // try_emplace leaves the entry of a taken label as it is. After a false result the argument
    // has been deleted, and the caller must not use it again.
    if (characters_.try_emplace(pCharacter->label(), pCharacter).second)
        return true;
    delete pCharacter;
    return false;
}

VLLogCharacterData* VLLogCastOfCharactersImpl::find(const VLLogCharacterLabel& label) const
{
    const auto found = characters_.find(label);
    return found == characters_.end() ? nullptr : found->second;
}

void VLLogCastOfCharactersImpl::putOnStage(VLLogCharacterData& character)
{
    character.setOnStage(true);
    onStage_.push_back(&character);
}

void VLLogCastOfCharactersImpl::takeOffStage(VLLogCharacterData& character)
{
    character.setOnStage(false);
    // Erasing moves later characters down: with A, B and C on stage, taking off A leaves B at
    // index 0. An index is therefore good only until the stage changes.
    const auto found = std::find(onStage_.begin(), onStage_.end(), &character);
    if (found != onStage_.end())
        onStage_.erase(found);
}

void VLLogCastOfCharactersImpl::remove(const VLLogCharacterLabel& label)
{
    const auto found = characters_.find(label);
    if (found == characters_.end())
        return;
    VLLogCharacterData* pCharacter = found->second;
    if (pCharacter->isOnStage())
        takeOffStage(*pCharacter);
    if (pPcCharacter_ == pCharacter)
        pPcCharacter_ = nullptr;
    // The label may be a reference into this very character, so it is not used after the lookup
    // and the delete comes last.
    characters_.erase(found);
    delete pCharacter;
}

bool VLLogCastOfCharactersImpl::rekey(VLLogCharacterData& character, const VLLogCharacterLabel& oldLabel)
{
    const auto old = characters_.find(oldLabel);
    // The object is compared as well as the label, so a character outside the cast that shares the
    // old label cannot move another character's entry.
    if (old == characters_.end() || old->second != &character)
        return false;
    // The old entry must go before the new label is looked up. If the label has not changed, the
    // lookup would otherwise find the character itself and delete it.
    characters_.erase(old);
    const auto other = characters_.find(character.label());
    if (other != characters_.end())
    {
        VLLogCharacterData* pOther = other->second;
        if (pOther->isOnStage())
            takeOffStage(*pOther);
        // The player character follows its label rather than naming a deleted character.
        if (pPcCharacter_ == pOther)
            pPcCharacter_ = &character;
        characters_.erase(other);
        delete pOther;
    }
    characters_.emplace(character.label(), &character);
    return true;
}

void perWrite(PerOstream& out, const VLLogCastOfCharactersImpl& cast)
{
    perWriteCount(out, static_cast<std::uint32_t>(cast.characters_.size()));
    for (const auto& entry : cast.characters_)
        out << static_cast<const VLLogCharacterData*>(entry.second);
    out << static_cast<const VLLogCharacterData*>(cast.pPcCharacter_);
    out << cast.onStage_;
}

namespace
{
// The player character or a character on stage: one the item read already (a counted pointer, so
// never one that comes later). One that brings an object of its own is never the cast's: it is
// noted, to be deleted by the read that made it.
VLLogCharacterData* readReference(PerIstream& in, std::vector<VLLogCharacterData*>& strays)
{
    // Peeked before the pointer is read, because reading consumes the byte.
    const int tag = in.peekByte();
    VLLogCharacterData* pCharacter = nullptr;
    in >> PerModePointerRef<VLLogCharacterData>{pCharacter, PerPointerMode::COUNTED};
    if (pCharacter && (tag == 3 || tag == 4) && std::find(strays.begin(), strays.end(), pCharacter) == strays.end())
        strays.push_back(pCharacter);
    return pCharacter;
}
} // namespace

void perRead(PerIstream& in, VLLogCastOfCharactersImpl& cast)
{
    Persistence& persistence = Persistence::instance();
    cast.clear();
    // Deleted at the end: repeated labels, and objects that came with the player character or
    // the stage.
    std::vector<VLLogCharacterData*> discarded;
    // With labels A, B and A again, the map keeps the first two characters and the third waits in
    // discarded. It stays alive until the end because a later reference may name it; holds then
    // finds the first A, sees a different pointer, and the read fails.
    const std::uint32_t count = persistence.readCount(in, perimpl::minimumElementBytes<VLLogCharacterData*>(),
                                                      perimpl::MAX_ELEMENTS, "character count");
    for (std::uint32_t i = 0; i < count && !in.failed(); ++i)
    {
        VLLogCharacterData* pCharacter = nullptr;
        perReadOwnedPointer(in, pCharacter);
        // What came with the pointer is the cast's, even from a failed read.
        if (pCharacter && !cast.characters_.try_emplace(pCharacter->label(), pCharacter).second)
            discarded.push_back(pCharacter);
        if (!in.failed() && !pCharacter)
            in.fail("VLLogCastOfCharactersImpl: a character is missing");
    }
    std::vector<VLLogCharacterData*> strays;
    cast.pPcCharacter_ = readReference(in, strays);
    using Stage = ctl_pvector<VLLogCharacterData>;
    // The stage is read element by element, in the layout that writing the whole vector produces,
    // so that each pointer passes through readReference and stray objects are noted.
    persistence.readObjectPre(in, &cast.onStage_, Stage::perClassName(), perTypeKey<Stage>());
    const std::uint32_t onStage = persistence.readCount(in, perimpl::minimumElementBytes<VLLogCharacterData*>(),
                                                        perimpl::MAX_ELEMENTS, "vector size");
    for (std::uint32_t i = 0; i < onStage && !in.failed(); ++i)
        cast.onStage_.push_back(readReference(in, strays));
    persistence.readObjectPost(in, &cast.onStage_, Stage::perClassName());

    if (!in.failed() && cast.pPcCharacter_ && !cast.holds(cast.pPcCharacter_))
        in.fail("VLLogCastOfCharactersImpl: the player character is not in the cast");
    if (!in.failed() && std::any_of(cast.onStage_.begin(), cast.onStage_.end(),
                                    [&](const VLLogCharacterData* pCharacter) { return !cast.holds(pCharacter); }))
        in.fail("VLLogCastOfCharactersImpl: a character on stage is not in the cast");
    // After a failure the references may point to objects deleted below, so they are dropped.
    // Characters already in the map stay.
    if (in.failed())
    {
        cast.pPcCharacter_ = nullptr;
        cast.onStage_.clear();
    }
    // Only strays outside the map are deleted here; one the map holds would otherwise be deleted a
    // second time by clear.
    for (VLLogCharacterData* pCharacter : strays)
        if (!cast.holds(pCharacter))
            discarded.push_back(pCharacter);
    for (VLLogCharacterData* pCharacter : discarded)
        delete pCharacter;
}
