#pragma once
// VLGuiQBSPOptionsMenuContext: the context of the quick battle set-up on this machine. Built
// without a record when the quick battle menu opens it (the record is read from the registry),
// with one on every way back (a copy is shown as it was last edited). Next, by the screen's exit
// code: 0 the player's character is made from the record and, with fixed statistics, its
// portmanteau shown, else the battle loaded; 1 the change map menu with the record, 2 the quick
// battle menu.

#include "game/screens/frontend/menucontext.hpp"

#include <iosfwd>
#include <memory>

class VLGuiQBSPOptions;
class VLLogCharacterData;

class VLGuiQBSPOptionsMenuContext : public VLGuiMenuContext
{
public:
    VLGuiQBSPOptionsMenuContext();
    explicit VLGuiQBSPOptionsMenuContext(const VLGuiQBSPOptions& options);
    ~VLGuiQBSPOptionsMenuContext() override;

    string name() const override { return "VLGuiQBSPOptionsMenuContext"; }

    // The player's wizard for the record: named by slot 0's race code, of slot 0's wizard class.
    // Fixed statistics set its control limit, mana, hit points and talismans from the record;
    // configurable ones give it the general data's free talisman steps (while they can be bought,
    // none with items in character) and the record's experience. Its starting spell book comes
    // from the record's game set-up.
    static std::unique_ptr<VLLogCharacterData> createCharacter(const VLGuiQBSPOptions& options);

    friend std::ostream& operator<<(std::ostream& out, const VLGuiQBSPOptionsMenuContext& context);

protected:
    void takeFromScreen(const VLGuiMenuScreen& screen) override;
    GuiContext* nextContext(int exitCode) override;

private:
    GuiContext* createCharacterContext();

    // The finished screen's record.
    std::unique_ptr<VLGuiQBSPOptions> pOptions_;
};
