#pragma once
// What the portmanteau screen's and contexts' tests share: the demo campaign's hero (the
// "pc_character" line of data/campaign.dat, with its portmanteau) in a campaign made empty, the
// tooltip on show, and the player's pointer and clicks at dialog points (the dialog's viewport is
// the 640 x 480 window, y up).

#include "game/screens/campaign/tests/portmanteaupieces.hpp"

#include "game/screens/core/campaign.hpp"
#include "game/screens/core/blackboard.hpp"
#include "game/screens/core/scaffoldrootbase.hpp"
#include "game/screens/core/tooltip.hpp"

#include "game/logic/scenario/cast.hpp"
#include "game/logic/scenario/characterdata.hpp"

#include "gui/inputeventmanager.hpp"
#include "gui/resourcestring.hpp"
#include "gui/manager.hpp"
#include "maths/alignedbox2d.hpp"
#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

namespace pmscreentest
{
// The hero of data/campaign.dat: its name, race, class and portmanteau.
inline std::unique_ptr<VLLogCharacterData> campaignHero()
{
    std::istringstream file(testsupport::readFile("data/campaign.dat"));
    std::string line;
    while (std::getline(file, line))
    {
        std::istringstream words(line);
        std::string keyword, name, race, className, portmanteau;
        words >> keyword >> name >> race >> className >> portmanteau;
        if (keyword == "pc_character")
            return std::make_unique<VLLogCharacterData>(VLLogCharacterLabel(string(name), string(className)),
                                                        portmanteau.empty() ? "default" : portmanteau);
    }
    ADD_FAILURE() << "data/campaign.dat has no pc_character line";
    return std::make_unique<VLLogCharacterData>(VLLogCharacterLabel(string("hero"), string("wizard_law")), "start");
}

// An empty campaign whose cast holds the hero as its player character.
inline VLGuiCampaign* campaignWithHero()
{
    auto* pCampaign = new VLGuiCampaign();
    auto* pCast = new VLLogCastOfCharacters();
    std::unique_ptr<VLLogCharacterData> pHero = campaignHero();
    const VLLogCharacterLabel label = pHero->label();
    pCast->add(pHero.release());
    pCast->setPcCharacter(label);
    pCampaign->setCastOfCharacters(pCast);
    return pCampaign;
}

// The first visible tooltip under the entity, null when none shows.
inline const VLGuiToolTip* shownToolTip(const W4dEntity& entity)
{
    for (const W4dEntity* pChild = entity.pFirstChild(); pChild; pChild = pChild->pNextSibling())
    {
        if (const auto* pToolTip = dynamic_cast<const VLGuiToolTip*>(pChild))
            if (pToolTip->visible())
                return pToolTip;
        if (const VLGuiToolTip* pInner = shownToolTip(*pChild))
            return pInner;
    }
    return nullptr;
}

// Its text; empty when none shows.
inline std::string toolTipUnder(const W4dEntity& entity)
{
    const VLGuiToolTip* pToolTip = shownToolTip(entity);
    return pToolTip ? std::string(pToolTip->text().view()) : std::string();
}

// The box (dialog units, y up) that the tooltip's board covers, from where its entity stands.
inline MexAlignedBox2d boardBox(const VLGuiToolTip& toolTip, const VLGuiScaffoldRootBase& root)
{
    MexPoint3d at = toolTip.globalTransform().position();
    root.rootEntity()->globalTransform().transformInverse(at);
    const MexPoint2d origin = root.scaffoldPoint(at);
    const MexAlignedBox2d& outline = toolTip.board().outline();
    return MexAlignedBox2d(origin.x() + outline.xMin(), origin.y() + outline.yMin(), origin.x() + outline.xMax(),
                           origin.y() + outline.yMax());
}

// Whether it lies whole inside the 640 x 480 dialog.
inline bool boardOnScreen(const VLGuiToolTip& toolTip, const VLGuiScaffoldRootBase& root)
{
    const MexAlignedBox2d box = boardBox(toolTip, root);
    return box.xMin() >= 0 && box.xMax() <= 640 && box.yMin() >= 0 && box.yMax() <= 480;
}

// The tooltip shown once the pointer, coming from an empty corner, rests at the dialog point.
inline std::string toolTipAt(screentest::ScreenApp& app, const W4dEntity& root, float x, float y)
{
    GuiManager::instance().inputEventManager()->setToolTipDelay(0.0);
    app.moveMouse(636, 236);
    app.frames(2);
    app.moveMouse(pmtest::windowX(x), pmtest::windowY(y));
    app.frames(3);
    return toolTipUnder(root);
}

inline std::string text(std::uint32_t id)
{
    return std::string(GuiResourceString(id).text().view());
}

// A click at the dialog point: pressed and released there.
inline void clickAt(screentest::ScreenApp& app, float x, float y)
{
    pmtest::pressAt(app, x, y);
    app.mouseButton(SDL_BUTTON_LEFT, false);
    app.frames(2);
}
} // namespace pmscreentest
