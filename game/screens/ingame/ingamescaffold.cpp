/*
 * Builds the parts of the battle screen together and switches them on and off as one. The
 * implementation object owns the two roots, the battle scene, the cursor manager and the command
 * group; the outer class hands out references to them and keeps no flag of its own. Whether the
 * screen is active is read from the heads-up root's shown state, which activation and deactivation
 * both test before they change anything. The references stay valid until the scaffold is
 * destroyed.
 */
#include "game/screens/ingame/ingamescaffold.hpp"

#include "game/screens/ingame/cursormanager.hpp"
#include "game/screens/ingame/ingamecommandgroup.hpp"

#include "game/screens/core/scaffoldroot.hpp"

#include "base/debugprint.hpp"
#include "gui/inputeventmanager.hpp"
#include "gui/manager.hpp"
#include "world/manager.hpp"
#include "world/root.hpp"
#include "world/scene.hpp"
#include "world/scenemanager.hpp"

#include <ostream>

namespace
{
constexpr int worldRootId = 1021;
} // namespace

class VLGuiIngameScaffoldImpl
{
public:
    VLGuiIngameScaffoldImpl(VLGuiIngame& battle, const VLGuiDialogData& dialog)
        : pRoot(std::make_unique<VLGuiScaffoldRoot>(dialog)), pWorldRoot(std::make_unique<W4dRoot>(worldRootId)),
          pViewport(std::make_unique<W4dScene>(pWorldRoot.get()))
    {
        // Hidden at once because isActive() reads this state: left shown, the first activate()
        // would return early and the battle scene would not be added.
        pRoot->hide();
        pRoot->scene()->viewCulling(false);
        pCursorManager = std::make_unique<VLGuiCursorManager>(dialog, *pRoot);
        pCommandGroup = std::make_unique<VLGuiIngameCommandGroup>(battle, *pCursorManager, *pViewport);
    }

    ~VLGuiIngameScaffoldImpl()
    {
        pCommandGroup.reset();
        pCursorManager.reset();
        pViewport.reset();
        // Left to themselves the members would go in reverse order of declaration, the world root
        // before the heads-up root; the explicit resets turn these two round.
        pRoot.reset();
        pWorldRoot.reset();
    }

    std::unique_ptr<VLGuiScaffoldRoot> pRoot;
    std::unique_ptr<W4dRoot> pWorldRoot;
    std::unique_ptr<W4dScene> pViewport;
    std::unique_ptr<VLGuiCursorManager> pCursorManager;
    std::unique_ptr<VLGuiIngameCommandGroup> pCommandGroup;
};

VLGuiIngameScaffold::VLGuiIngameScaffold(VLGuiIngame& battle, const VLGuiDialogData& dialog)
    : pImpl_(std::make_unique<VLGuiIngameScaffoldImpl>(battle, dialog))
{
}

VLGuiIngameScaffold::~VLGuiIngameScaffold()
{
    // Runs while the implementation still exists, so the scene manager and the input manager let
    // go of the scene and the group before these are deleted.
    deactivate();
}

VLGuiIngameCommandGroup& VLGuiIngameScaffold::commandGroup() const
{
    return *pImpl_->pCommandGroup;
}

VLGuiCursorManager& VLGuiIngameScaffold::cursorManager() const
{
    return *pImpl_->pCursorManager;
}

W4dScene& VLGuiIngameScaffold::viewport() const
{
    return *pImpl_->pViewport;
}

W4dRoot& VLGuiIngameScaffold::worldRoot() const
{
    return *pImpl_->pWorldRoot;
}

VLGuiScaffoldRoot& VLGuiIngameScaffold::root() const
{
    return *pImpl_->pRoot;
}

void VLGuiIngameScaffold::activate()
{
    if (isActive())
        return;
    VLGuiIngameScaffoldImpl& impl = *pImpl_;
    // Inserting at the current count appends: with two scenes present the index is 2.
    if (W4dSceneManager* pScenes = W4dManager::instance().sceneManager())
        pScenes->addScene(pScenes->scenes().size(), impl.pViewport.get());
    impl.pRoot->show();
    if (GuiInputEventManager* pManager = GuiManager::instance().inputEventManager())
        pManager->setActiveCommandGroup(impl.pCommandGroup.get());
}

void VLGuiIngameScaffold::deactivate()
{
    if (!isActive())
        return;
    VLGuiIngameScaffoldImpl& impl = *pImpl_;
    if (W4dSceneManager* pScenes = W4dManager::instance().sceneManager())
        pScenes->removeScene(impl.pViewport.get());
    impl.pRoot->hide();
    if (GuiInputEventManager* pManager = GuiManager::instance().inputEventManager();
        pManager && pManager->activeCommandGroup() == impl.pCommandGroup.get())
        pManager->clearActiveCommandGroup();
}

bool VLGuiIngameScaffold::isActive() const
{
    return pImpl_->pRoot->isShown();
}

std::ostream& operator<<(std::ostream& out, const VLGuiIngameScaffold& scaffold)
{
    baseWriteDebugStart(out, "VLGuiIngameScaffold", &scaffold);
    out << "pImpl_" << std::endl;
    baseWriteDebugStart(out, "VLGuiIngameScaffoldImpl", scaffold.pImpl_.get());
    baseWriteDebugEnd(out, "VLGuiIngameScaffoldImpl", scaffold.pImpl_.get());
    baseWriteDebugEnd(out, "VLGuiIngameScaffold", &scaffold);
    return out;
}
