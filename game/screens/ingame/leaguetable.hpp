#pragma once
// VLGuiLeagueTable: the standings of a skirmish or a multiplayer battle. A skirmish has one row per
// wizard of the cast; a multiplayer battle one per player record of the data store, in id order:
// a computer player's row names its wizard class (with the computer suffix), a human's the
// session's name for it, in the plain text mode, and its value is the record's lives left.
//
// A row shows the race's short
// code and the wizard class's name (string 10556), and its total score (a score game, header
// 10554) or its lives left (a lives game, header 10553), best first; equal keys keep cast order.
// The local player's value goes through string 10558; every other race is the computer's and its
// name ends with string 10570. A name too wide for "TableMaxWidth" less the gap and the value is
// cut and ends with the text of "TruncatedNameEnd". The background ("BackgroundItemTag", with its
// "SafeMeshAlpha") is stretched around the names ("NamesTextItemTag") by "WidthBorder" on each
// side; the values ("ScoresTextItemTag") end at the right edge of the widest row, a row being its
// whole line (race code, name and suffix), the gap and its value as shown. Refreshed once
// every "UpdateInterval" (1 s) of real time, paused or not, and once at construction.
//
// Shown or hidden for every table at once: the flag outlives the table, from battle to battle.
// A number property that is missing or not a number keeps its default (0; the interval 1 s).

#include "gui/updateresponder.hpp"

#include "containers/string.hpp"

#include <cstdint>
#include <iosfwd>
#include <memory>

class PhysTimer;
class VLGuiDialogArt;
class VLGuiDialogData;
class VLGuiDialogItemData;
class VLGuiDialogText;
class VLGuiMultiplayerDataStore;
class VLGuiScaffoldRootBase;

class VLGuiLeagueTable : public GuiUpdateResponder
{
public:
    VLGuiLeagueTable(const VLGuiDialogData& dialog, const VLGuiDialogItemData& item, const VLGuiScaffoldRootBase& root);
    // The multiplayer form: the rows from the store's records (not owned; it outlives the table).
    VLGuiLeagueTable(const VLGuiDialogData& dialog, const VLGuiDialogItemData& item, const VLGuiScaffoldRootBase& root,
                     const VLGuiMultiplayerDataStore& store);
    ~VLGuiLeagueTable() override;
    VLGuiLeagueTable(const VLGuiLeagueTable&) = delete;
    VLGuiLeagueTable& operator=(const VLGuiLeagueTable&) = delete;

    string name() const override { return "VLGuiLeagueTable"; }
    void update() override;
    // Flips the shared flag and shows or hides this table by it.
    void toggle();
    static bool isShown();

    // The rank of a lives game: above every eliminated wizard (lives 0, ranked by the later
    // elimination) each living one by its lives, then never having lost one, then the later last
    // loss. 64-bit, so that lives up to 2^32 - 1 rank in order too; a limit below 1 counts as 1.
    static std::int64_t livesRank(std::int64_t lives, double deathTime, std::int32_t livesLimit);

    const VLGuiDialogText& namesText() const { return *pNames_; }
    const VLGuiDialogText& scoresText() const { return *pScores_; }
    const VLGuiDialogArt& background() const { return *pBackground_; }
    double rightEdge() const { return rightEdge_; }
    // The times the rows were laid out.
    std::uint32_t refreshCount() const { return refreshCount_; }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiLeagueTable& table);

private:
    void refresh();
    // The name cut to the width, the truncation end appended when cut; a player's name is shown
    // as plain text.
    string fittedName(const string& name, bool plain, double limit) const;
    void applyVisibility();

    const VLGuiScaffoldRootBase* pRoot_;
    const VLGuiMultiplayerDataStore* pStore_ = nullptr;
    std::unique_ptr<VLGuiDialogArt> pBackground_;
    std::unique_ptr<VLGuiDialogText> pNames_;
    std::unique_ptr<VLGuiDialogText> pScores_;
    double backgroundDepth_ = 0.0;
    double scoresDepth_ = 0.0;
    double namesX_ = 0.0;
    double rightEdge_ = 0.0;
    double namesY_ = 0.0;
    double borderWidth_ = 0.0;
    double maxRowWidth_ = 0.0;
    double nameToScoreGap_ = 0.0;
    string truncationEnd_;
    string computerSuffix_;
    double computerSuffixWidth_ = 0.0;
    std::unique_ptr<PhysTimer> pTimer_;
    double updateInterval_ = 1.0;
    double nextRefresh_ = 0.0;
    std::uint32_t refreshCount_ = 0;
};
