#pragma once

#include <iosfwd>
#include <memory>

class GuiAutoTabNavigator;
class GuiTranslator;
class GuiW4dBoundedIdMapper;
class VLGuiActorResource;
class VLGuiCursorManager;
class VLGuiIngame;
class VLGuiResourceManager;
class VLGuiRubberBand;
class VLGuiScannerMap;
class VLGuiTerrainTrackerMapper;
class W4dScene;

class VLGuiIngameCommandGroupImpl
{
public:
    VLGuiIngameCommandGroupImpl(VLGuiIngame& battle, VLGuiCursorManager& cursorManager, W4dScene& viewport);
    ~VLGuiIngameCommandGroupImpl();

    VLGuiIngame* pBattle;
    VLGuiCursorManager* pCursorManager;
    W4dScene* pViewport;
    // Owned by the group as its key handler.
    GuiAutoTabNavigator* pNavigator = nullptr;
    // Owned by the group as its battle layer; the tracker owns the id mapper.
    VLGuiTerrainTrackerMapper* pTrackerMapper = nullptr;
    GuiW4dBoundedIdMapper* pIdMapper = nullptr;
    std::unique_ptr<VLGuiResourceManager> pResourceManager;
    std::unique_ptr<VLGuiActorResource> pActorResource;
    // Registered by the band itself.
    VLGuiRubberBand* pRubberBand = nullptr;
    VLGuiScannerMap* pScannerMap = nullptr;
    // Looked up on the first key that reaches it.
    const GuiTranslator* pTranslator = nullptr;
    bool translatorLookedUp = false;
};

std::ostream& operator<<(std::ostream& out, const VLGuiIngameCommandGroupImpl& impl);
