#pragma once
// VLGuiRealmMapImpl: the realm map screen behind VLGuiRealmMap: its dialog, states and exits
// (realmmap.cpp) and its landscape, navigation space and camera (realmmaplandscape.cpp).

#include "game/screens/core/tooltipprovider.hpp"
#include "game/screens/core/widgetlistener.hpp"

#include "containers/string.hpp"
#include "containers/vector.hpp"
#include "maths/transform3d.hpp"

#include <memory>
#include <string_view>

class LevelInGame;
class MexPoint2d;
class LevelInGameTerrainQuery;
class NavManager;
class NavObstacleHolder;
class RenTexture;
class VLGuiAnimatedPushButton;
class VLGuiCampaign;
class VLGuiDialogData;
class VLGuiDialogScaffold;
class VLGuiRealmMapLocator;
class VLGuiRealmMapNavWorld;
class VLGuiRealmMapParty;
class VLGuiScroll;
class VLLogRealm;
class VLLogVLZenithMotionConstraint;
class VLLogZenithMotionControl;
class W4dDomain;
class W4dPerspectiveCamera;
class W4dRoot;
class W4dScene;
class W4dSimpleEnvironment;

class VLGuiRealmMapImpl : public VLGuiWidgetListener, public VLGuiToolTipProvider
{
public:
    enum RealmMapState : int
    {
        STARTING = 0,
        TOURING = 1,
        INTERACTIVE = 2,
        ZOOMING = 3,
        FINISHED = 4
    };

    explicit VLGuiRealmMapImpl(VLGuiCampaign& campaign);
    ~VLGuiRealmMapImpl() override;
    VLGuiRealmMapImpl(const VLGuiRealmMapImpl&) = delete;
    VLGuiRealmMapImpl& operator=(const VLGuiRealmMapImpl&) = delete;

    void update();
    void widgetNotified(VLGuiNotifyingWidget* pWidget) override;
    VLGuiToolTip* createToolTip(GuiCursorTarget* pWidget, W4dEntity* pEntity) override;

    // The first value of the property of "landscape_camera" read as a number; 0 when absent.
    double cameraValue(std::string_view property) const;
    // The vertical field of view in radians: "vertical_fov", 45 degrees when not above 0.
    double verticalFieldOfView() const;
    // "zoom_factor", 1 when not above 0.
    double zoomFactor() const;
    // The same of given values: a field of view of 0 or less would divide by tan 0, a zoom factor
    // of 0 by 0.
    static double fieldOfViewOf(double degrees);
    static double zoomFactorOf(double factor);
    // The camera at P looking at T along its x axis, its y axis horizontal; straight above or
    // below, the fallback's y axis stays.
    static MexTransform3d lookAt(const MexPoint3d& position, const MexPoint3d& target, const MexTransform3d& fallback);
    // Queues the camera's flight from one transform to the other from the start; its end time.
    double cameraMove(const MexTransform3d& from, const MexTransform3d& to, double startTime);
    void centreOnLeader();
    // A placed model: a region's or realm portal's becomes a locator; every one gets its
    // obstacles.
    void makeLocator(W4dEntity* pModel);

    int exitCode = -1;
    const VLGuiDialogData& dialog;
    VLGuiCampaign& campaign;
    VLLogRealm* pRealm = nullptr;
    bool active = false;
    std::unique_ptr<VLGuiDialogScaffold> pScaffold;
    std::unique_ptr<VLGuiAnimatedPushButton> pOptionsButton;
    std::unique_ptr<VLGuiAnimatedPushButton> pCharacterButton;
    std::unique_ptr<VLGuiAnimatedPushButton> pPortraitButton;
    VLGuiScroll* pTitle = nullptr;
    // The wizard's portrait on the character and portrait buttons.
    std::unique_ptr<RenTexture> pPortrait;

    // The landscape.
    std::unique_ptr<W4dRoot> pRoot;
    std::unique_ptr<W4dScene> pScene;
    W4dDomain* pGathering = nullptr;
    std::unique_ptr<LevelInGame> pLevel;
    std::unique_ptr<LevelInGameTerrainQuery> pTerrainQuery;
    std::unique_ptr<W4dSimpleEnvironment> pEnvironment;
    std::unique_ptr<NavManager> pNavigation;
    VLGuiRealmMapNavWorld* pNavWorld = nullptr;
    ctl_vector<std::unique_ptr<NavObstacleHolder>> obstacles;

    // The camera; the control owns the constraint.
    W4dPerspectiveCamera* pCamera = nullptr;
    VLLogVLZenithMotionConstraint* pConstraint = nullptr;
    std::unique_ptr<VLLogZenithMotionControl> pMotionControl;

    std::unique_ptr<VLGuiRealmMapParty> pParty;
    VLGuiRealmMapLocator* pSelected = nullptr;
    // In placement order.
    ctl_vector<std::unique_ptr<VLGuiRealmMapLocator>> locators;
    int state = STARTING;
    double phaseEndTime = 0.0;
    // The start times of the tour's camera turns, the last the turn back; empty without a tour.
    ctl_vector<double> tourTurns;

private:
    void stateStep();
    void activate();
    void deactivate();
    void selectLocator(VLGuiRealmMapLocator& locator);
    void enterLocator(VLGuiRealmMapLocator& locator);
    void dressPortraits();

    // The landscape's steps, in realmmaplandscape.cpp.
    void buildLandscape();
    void buildNavigation();
    void placeModels();
    void buildCamera();
    MexPoint2d partyStart() const;
    bool planTour();
    void startZoom();
    void destroyCamera();
    void destroyNavigation();
    void destroyLandscape();
    double worldNow() const;

    friend class VLGuiRealmMapPlacements;
};
