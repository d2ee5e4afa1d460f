#pragma once
// The portmanteau's pieces on the dialog "Portmanteau", built as the portmanteau screen builds
// them (the drop coordinator, the art data, the previewer, the shelf, then the left, centre and
// right banks) over a portmanteau of the test's, and torn down in the screen's order: the
// scaffold (its command group and root follow at the next updates), the previewer, the art data
// and the coordinator.
//
// Dialog points and window pixels: the dialog's viewport is the 640 x 480 window, y up.

#include "game/screens/campaign/ingredientshelf.hpp"
#include "game/screens/campaign/pmspellpreviewer.hpp"
#include "game/screens/campaign/portmanteauartdata.hpp"
#include "game/screens/campaign/portmanteaudropcoordinator.hpp"
#include "game/screens/campaign/talisman.hpp"
#include "game/screens/campaign/talismanbank.hpp"
#include "game/screens/campaign/talismanvisual.hpp"

#include "game/screens/core/dialogart.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogdatarepository.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/core/tests/screenapp.hpp"

#include "game/data/portmanteaudatarepository.hpp"
#include "game/logic/actors/ingredient.hpp"
#include "game/logic/actors/ingredientshelf.hpp"
#include "game/logic/actors/talisman.hpp"
#include "game/logic/actors/talismanbank.hpp"
#include "game/logic/spells/portmanteau.hpp"

#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"

#include "system/metafile.hpp"
#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace pmtest
{
// The law wizard's maximum mana (data/parmdata.dat).
constexpr int LAW_WIZARD_MANA = 120;

inline const VLGuiDialogData& portmanteauDialog(const char* name = "Portmanteau")
{
    return VLGuiDialogDataRepository::instance().dialogData(name);
}

// The demo's "start" portmanteau: the shelf toadstool (slot 0) and mandrake (1); the left bank
// CHAOS emberroot and an empty talisman, the centre NEUTRAL one empty, the right LAW toadstool
// and moonpetal.
inline std::unique_ptr<VLLogPortmanteau> startPortmanteau()
{
    const VLPhysPortmanteauData* pData = VLPhysPortmanteauDataRepository::instance().data("start");
    EXPECT_NE(pData, nullptr);
    return pData ? std::make_unique<VLLogPortmanteau>(*pData) : std::make_unique<VLLogPortmanteau>();
}

struct Pieces
{
    Pieces(VLLogPortmanteau& portmanteau, int maximumMana, bool movableTalismans, const char* dialogName = "Portmanteau")
        : dialog(portmanteauDialog(dialogName)), pScaffold(new VLGuiDialogScaffold(dialog, true))
    {
        new VLGuiDialogArt(dialog.itemData("Back_Art"), pScaffold->root());
        pCoordinator = std::make_unique<VLGuiPortmanteauDropCoordinator>(dialog.itemData("Drag_Operations"));
        pArtData = std::make_unique<VLGuiPortmanteauArtData>(dialog, portmanteau, maximumMana);
        pPreviewer = std::make_unique<VLGuiPMSpellPreviewer>(*pScaffold, *pArtData, dialog);
        pShelf = new VLGuiIngredientShelf(portmanteau.ingredientShelf(), *pCoordinator, pPreviewer.get(), *pScaffold,
                                          *pArtData, dialog);
        const char* const names[3] = {"Left", "Centre", "Right"};
        for (std::size_t i = 0; i < 3; ++i)
            pBanks[i] = new VLGuiTalismanBank(portmanteau.talismanBank(i), *pCoordinator, pPreviewer.get(),
                                              *pScaffold,
                                              dialog.itemData(std::string("First_Talisman_") + names[i] + "_Bank"),
                                              dialog.itemData(std::string("Placeholder_") + names[i] + "_Bank"),
                                              *pArtData, dialog, movableTalismans);
    }

    // The screen's order; the command group deletes the pieces at the next update.
    void tearDown(screentest::ScreenApp& app)
    {
        delete pScaffold;
        pScaffold = nullptr;
        pPreviewer.reset();
        pArtData.reset();
        pCoordinator.reset();
        app.frames(2);
    }

    // The GUI talisman showing the logic bank's talisman i.
    VLGuiTalisman& talisman(std::size_t bank, std::size_t i) const
    {
        VLLogTalisman& logic = pBanks[bank]->logicBank().at(i);
        for (VLGuiTalisman* pTalisman : pBanks[bank]->talismans())
            if (&pTalisman->logicTalisman() == &logic)
                return *pTalisman;
        ADD_FAILURE() << "no piece shows talisman " << i << " of bank " << bank;
        return *pBanks[bank]->talismans().front();
    }

    // Where an entity stands in the dialog's plane.
    MexPoint2d dialogPointOf(const W4dEntity& entity) const
    {
        const VLGuiScaffoldRoot& root = pScaffold->root();
        MexPoint3d point = entity.globalTransform().position();
        root.rootEntity()->globalTransform().transformInverse(point);
        return root.scaffoldPoint(point);
    }

    const VLGuiDialogData& dialog;
    VLGuiDialogScaffold* pScaffold;
    std::unique_ptr<VLGuiPortmanteauDropCoordinator> pCoordinator;
    std::unique_ptr<VLGuiPortmanteauArtData> pArtData;
    std::unique_ptr<VLGuiPMSpellPreviewer> pPreviewer;
    VLGuiIngredientShelf* pShelf = nullptr;
    VLGuiTalismanBank* pBanks[3] = {nullptr, nullptr, nullptr};
};

// The demo's general data with the potential spell cost change at 50%, read from disk.
inline void useHalfCostChange()
{
    SysMetaFile::setUseMetaFile(false);
    std::string text = testsupport::readFile("data/parmdata.dat");
    const std::string line = "potential_spell_cost_change_percentage 25";
    const std::size_t at = text.find(line);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, line.size(), "potential_spell_cost_change_percentage 50");
    testsupport::writeFile("data/parmdata.dat", text);
}

// The window pixel of a dialog point.
inline int windowX(float x) { return int(std::lround(x)); }
inline int windowY(float y) { return int(std::lround(480.0f - y)); }

// A player's press at a dialog point, the pointer moved there first and a frame run so that the
// pointer's target is picked.
inline void pressAt(screentest::ScreenApp& app, float x, float y)
{
    app.moveMouse(windowX(x), windowY(y));
    app.frames(2);
    app.mouseButton(SDL_BUTTON_LEFT, true);
    app.frame();
}

// The pointer moved to the dialog point over two frames, then the button released there.
inline void releaseAt(screentest::ScreenApp& app, float x, float y)
{
    app.moveMouse(windowX(x), windowY(y));
    app.frames(2);
    app.mouseButton(SDL_BUTTON_LEFT, false);
    app.frames(2);
}

inline void dragTo(screentest::ScreenApp& app, float fromX, float fromY, float toX, float toY)
{
    pressAt(app, fromX, fromY);
    releaseAt(app, toX, toY);
}

inline std::string slotName(const VLLogIngredientShelf& shelf, std::size_t i)
{
    return shelf.isSlotEmpty(i) ? std::string("-") : std::string(shelf.slot(i)->name().view());
}

inline std::string talismanName(const VLLogTalisman& talisman)
{
    return talisman.isEmpty() ? std::string("-") : std::string(talisman.ingredient()->name().view());
}

// The ingredients of a logic bank, "-" for an empty talisman, joined by blanks.
inline std::string bankContents(const VLLogTalismanBank& bank)
{
    std::string text;
    for (std::size_t i = 0; i < bank.size(); ++i)
        text += (i ? " " : "") + talismanName(bank.at(i));
    return text;
}
} // namespace pmtest
