#pragma once
// VLGuiPartyPortrait: one character of the party on the battle won and lost menus: the head in
// the class's healthy texture (its injured one once the character is dead) with the race ring of
// the name the score sheet records (none without), on the portrait item; a bevelled frame on the
// label frame item and the class's display name on the label text item, cut to the truncation
// width with its ending. A class the data lack keeps the model's texture and shows no name.
//
// vlGuiReadNameTruncation reads the item "Wizard_Name_Truncation": "MaxLengthBeforeTruncation"
// (its first token as a decimal number, 0 when absent) and "TruncatedStringEnd", a name of
// "data/strings.dat" whose localised text is the ending (empty for a name the file lacks).
//
// vlGuiShownParty is the player character and then the party members the score sheet names
// (none without a sheet), in that order.

#include "game/screens/core/portraitmodel.hpp"
#include "game/screens/core/ringmodel.hpp"

#include "containers/string.hpp"

#include <memory>
#include <string_view>
#include <vector>

class VLGuiCampaign;
class VLGuiDialogData;
class VLGuiDialogText;
class VLGuiScaffoldRootBase;
class VLLogCharacterData;
class VLLogScoreSheet;

struct VLGuiNameTruncation
{
    double maxWidth = 0.0;
    string ending;
};

VLGuiNameTruncation vlGuiReadNameTruncation(const VLGuiDialogData& dialog);

std::vector<VLLogCharacterData*> vlGuiShownParty(const VLGuiCampaign& campaign);

// The portrait's tags: the portrait item, its label frame and its label text.
struct VLGuiPortraitTags
{
    std::string_view portrait;
    std::string_view labelFrame;
    std::string_view labelText;
};

class VLGuiPartyPortrait
{
public:
    // The texts and the frame belong to the root; the head and the ring to this.
    VLGuiPartyPortrait(const VLGuiDialogData& dialog, const VLGuiScaffoldRootBase& root,
                       const VLLogCharacterData& character, const VLLogScoreSheet* pSheet,
                       const VLGuiPortraitTags& tags, const VLGuiNameTruncation& truncation);
    ~VLGuiPartyPortrait();
    VLGuiPartyPortrait(const VLGuiPartyPortrait&) = delete;
    VLGuiPartyPortrait& operator=(const VLGuiPartyPortrait&) = delete;

    const VLLogCharacterData& character() const { return *pCharacter_; }
    const string& portraitItem() const { return portraitItem_; }
    VLGuiPortraitModel& head() const { return *pHead_; }
    VLGuiRingModel& ring() const { return *pRing_; }
    // The texture the head shows; empty when the model keeps its own.
    const string& texture() const { return texture_; }
    // 0 without a race.
    int race() const { return race_; }
    VLGuiDialogText& label() const { return *pLabel_; }

private:
    const VLLogCharacterData* pCharacter_;
    string portraitItem_;
    std::unique_ptr<VLGuiPortraitModel> pHead_;
    std::unique_ptr<VLGuiRingModel> pRing_;
    string texture_;
    int race_ = 0;
    VLGuiDialogText* pLabel_ = nullptr;
};

// The player character on the character and inventory screens: the head in the class's portrait
// texture at "Portrait" with its ring there (the race the sheet records for the name, else
// none), "Wizard_Name_Frame_Art" and "Wizard_Name_Text" with the class's display name. The texts
// and the frame belong to the root.
struct VLGuiHeroPortrait
{
    std::unique_ptr<VLGuiPortraitModel> pHead;
    std::unique_ptr<VLGuiRingModel> pRing;
    VLGuiDialogText* pName = nullptr;
    // Empty when the model keeps its own.
    string texture;
    int race = 0;
};

VLGuiHeroPortrait vlGuiBuildHeroPortrait(const VLGuiDialogData& dialog, const VLGuiScaffoldRootBase& root,
                                         const VLLogCharacterData& character, const VLLogScoreSheet* pSheet);

// The localised display name of the character's class; empty for a class the data lack.
string vlGuiClassDisplayName(const VLLogCharacterData& character);
// The portrait texture of the character's class; empty for a class the data lack.
string vlGuiClassPortraitTexture(const VLLogCharacterData& character);
// The race the sheet records for the character's name; 0 without.
int vlGuiRecordedRace(const VLLogCharacterData& character, const VLLogScoreSheet* pSheet);
