#pragma once
// The state of a cast of characters (cast.hpp): the characters by label (owned), the characters
// on stage in the order they went on (not owned), and the player character.
//
// Saved under "VLLogCastOfCharactersImpl": the character count (raw) and each character through a
// pointer in label order, the player character through a pointer, then the on-stage list in
// place as a "ctl_pvector". Reading checks the count against the bytes left, deletes a character
// whose label is present already, and fails when the player character or a character on stage is
// not one of the cast's own.

#include "game/logic/scenario/characterlabel.hpp"

#include "containers/pvector.hpp"
#include "persistence/persistence.hpp"

#include <map>

class VLLogCharacterData;

class VLLogCastOfCharactersImpl
{
public:
    VLLogCastOfCharactersImpl();
    explicit VLLogCastOfCharactersImpl(PerConstructor);
    // Deletes every character.
    ~VLLogCastOfCharactersImpl();
    VLLogCastOfCharactersImpl(const VLLogCastOfCharactersImpl&) = delete;
    VLLogCastOfCharactersImpl& operator=(const VLLogCastOfCharactersImpl&) = delete;

    // Takes the character; one whose label is present already is deleted. Whether it was stored.
    bool add(VLLogCharacterData* pCharacter);
    // Null when the label is not in the cast.
    VLLogCharacterData* find(const VLLogCharacterLabel& label) const;
    // Takes it off stage, forgets it as the player character, deletes it.
    void remove(const VLLogCharacterLabel& label);
    // The character stored under the old label, stored again under its own label; one that bore
    // that label before is taken off stage and deleted, and the player character follows it.
    bool rekey(VLLogCharacterData& character, const VLLogCharacterLabel& oldLabel);

    void putOnStage(VLLogCharacterData& character);
    void takeOffStage(VLLogCharacterData& character);

    std::map<VLLogCharacterLabel, VLLogCharacterData*> characters_;
    ctl_pvector<VLLogCharacterData> onStage_;
    VLLogCharacterData* pPcCharacter_ = nullptr;

    static const char* perClassName() { return "VLLogCastOfCharactersImpl"; }
    friend void perWrite(PerOstream& out, const VLLogCastOfCharactersImpl& cast);
    friend void perRead(PerIstream& in, VLLogCastOfCharactersImpl& cast);

private:
    void clear();
    bool holds(const VLLogCharacterData* pCharacter) const;
};
