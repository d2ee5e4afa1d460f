#pragma once
// VLLogCastOfCharacters: the named characters of a campaign (or of one game) by label, the player
// character among them, and the characters on stage, present in the current battle. The screens
// make it and lend it to the scenario. A facade over VLLogCastOfCharactersImpl, saved under
// "VLLogCastOfCharacters" as a pointer to it.
//
// find, remove, putOnStage, takeOffStage and setPcCharacter need a label in the cast (and
// takeOffStage a character on stage), partyMembers a player character, onStage an index below the
// count.

#include "game/logic/scenario/characterlabel.hpp"

#include "containers/pvector.hpp"
#include "persistence/persistence.hpp"

#include <cstddef>
#include <iosfwd>

class VLLogCastOfCharactersImpl;
class VLLogCharacterData;
class VLLogScoreSheet;

class VLLogCastOfCharacters
{
public:
    VLLogCastOfCharacters();
    // Leaves the implementation to reading.
    explicit VLLogCastOfCharacters(PerConstructor);
    // Deletes every character.
    ~VLLogCastOfCharacters();
    VLLogCastOfCharacters(const VLLogCastOfCharacters&) = delete;
    VLLogCastOfCharacters& operator=(const VLLogCastOfCharacters&) = delete;

    bool contains(const VLLogCharacterLabel& label) const;
    // Takes the character; when its label is taken already the cast keeps the one it has and
    // deletes this one.
    void add(VLLogCharacterData* pCharacter);
    VLLogCharacterData& find(const VLLogCharacterLabel& label);
    const VLLogCharacterData& find(const VLLogCharacterLabel& label) const;
    // Takes the character off stage, forgets it as the player character, and deletes it.
    void remove(const VLLogCharacterLabel& label);
    // Every character, in label order.
    ctl_pvector<VLLogCharacterData> characters() const;
    void removeCameos();
    void removeDead();
    // After the character's name changed: it is stored under its new label. A character that bore
    // that label is taken off stage and deleted; when it was the player character, the renamed
    // one becomes the player character. Whether the character was stored.
    bool rekey(VLLogCharacterData& character, const VLLogCharacterLabel& oldLabel);

    bool hasPcCharacter() const;
    VLLogCharacterData& pcCharacter();
    const VLLogCharacterData& pcCharacter() const;
    void setPcCharacter(const VLLogCharacterLabel& label);
    // The characters other than the player character whose disposition toward it is
    // PARTY_MEMBER in the sheet, in label order.
    ctl_pvector<VLLogCharacterData> partyMembers(const VLLogScoreSheet& sheet) const;

    void putOnStage(const VLLogCharacterLabel& label);
    void takeOffStage(const VLLogCharacterLabel& label);
    std::size_t onStageCount() const;
    VLLogCharacterData& onStage(std::size_t index) const;
    // Takes the last character off stage until none is left.
    void clearStage();

    static const char* perClassName() { return "VLLogCastOfCharacters"; }
    friend void perWrite(PerOstream& out, const VLLogCastOfCharacters& cast);
    // A damaged cast fails the stream; the cast keeps what was read (or is empty).
    friend void perRead(PerIstream& in, VLLogCastOfCharacters& cast);

    // A banner of 76 "*" around "VLLogCastOfCharacters...", the player character and every
    // character.
    friend std::ostream& operator<<(std::ostream& out, const VLLogCastOfCharacters& cast);

private:
    void removeWhere(bool (*matches)(const VLLogCharacterData&));

    VLLogCastOfCharactersImpl* pImpl_;
};
