// The realm map's landscape, navigation space and camera: the level of the realm's planet file
// with its environment, obstacles and placed models, and the camera the player steers, which the
// screen also flies on the tour and the zoom.

#include "game/screens/campaign/realmmapimpl.hpp"
#include "game/screens/campaign/realmmaplocator.hpp"
#include "game/screens/campaign/realmmapnavworld.hpp"
#include "game/screens/campaign/realmmapparty.hpp"
#include "game/screens/campaign/realmmapportallocator.hpp"
#include "game/screens/campaign/realmmapregionlocator.hpp"

#include "game/screens/core/campaign.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/scaffoldroot.hpp"

#include "game/logic/actors/modelsetfile.hpp"
#include "game/logic/cameras/motioncontrol.hpp"
#include "game/logic/cameras/zenithconstraint.hpp"
#include "game/logic/campaign/campaignstate.hpp"
#include "game/logic/campaign/realm.hpp"
#include "game/logic/campaign/worldofrealms.hpp"

#include "game/data/entityidregistry.hpp"
#include "maths/alignedbox3d.hpp"
#include "maths/eulerangles.hpp"
#include "maths/point2d.hpp"
#include "maths/vec3.hpp"
#include "motion/lineartravelplan.hpp"
#include "navigation/manager.hpp"
#include "navigation/obstaclefilereader.hpp"
#include "navigation/obstacleholder.hpp"
#include "navigation/obstaclesetbuilder.hpp"
#include "render/boundingvolume.hpp"
#include "simulation/timesources.hpp"
#include "system/metafile.hpp"
#include "utility/pooledstring.hpp"
#include "terrain/fileset.hpp"
#include "terrain/levelingame.hpp"
#include "world/camera.hpp"
#include "world/domain.hpp"
#include "world/entityrepository.hpp"
#include "world/entitytransformtarget.hpp"
#include "world/globalplanadaptor.hpp"
#include "world/loading/attributesfilereader.hpp"
#include "world/manager.hpp"
#include "world/root.hpp"
#include "world/scene.hpp"
#include "world/scenemanager.hpp"
#include "world/simpleenvironment.hpp"
#include "world/soundmanager.hpp"

#include <cmath>
#include <cstdlib>

namespace
{
constexpr double PI = 3.141592653589793;
constexpr std::int32_t LANDSCAPE_ROOT_ID = 666;

double radians(double degrees)
{
    return degrees * PI / 180.0;
}

// Through the packed archive when it is in use, else on disk.
bool dataFileExists(const SysPathName& path)
{
    return SysMetaFile::useMetaFile() ? SysMetaFile().hasEntry(path) : path.existsAsFile();
}

SysPathName sibling(const SysPathName& planet, const char* extension)
{
    SysPathName path = planet;
    path.setExtension(extension);
    return path;
}

// A bounding volume the height of the flat model's own box plus 0.2, so that it can be picked.
class RaisedVolume : public RenBoundingVolume
{
public:
    // Only the box's top rises: a flat box from z 0 to 0 becomes 0 to 0.2. The sphere is taken
    // over unchanged.
    explicit RaisedVolume(const RenBoundingVolume& flat)
    {
        const MexPoint3d& top = flat.box().maxCorner();
        setBox(MexAlignedBox3d(flat.box().minCorner(), MexPoint3d(top.x(), top.y(), top.z() + 0.2f)));
        setSphere(flat.sphere());
    }
    // Picks the implicit copy constructor, not the raising one above, so a clone is not another
    // 0.2 higher.
    RenBoundingVolume* clone() const override { return new RaisedVolume(*this); }
    const char* perMostDerivedClassName() const override { return "RenBasicBoundingVolume"; }
    const void* perMostDerivedAddress() const override { return this; }
};
} // namespace

// The realm map's placements: each known model inside the level is copied onto the ground and
// handed to the screen's locator factory.
class VLGuiRealmMapPlacements : public AttributesFileReader
{
public:
    explicit VLGuiRealmMapPlacements(VLGuiRealmMapImpl& screen) : screen_(screen) {}

protected:
    // Skips a model that the repository does not hold or that lies outside the level. The
    // placement's own height is replaced by the terrain's at that point, while its rotation is
    // kept.
    void placement(const string& name, const MexTransform3d& transform, std::uint32_t) override
    {
        W4dEntityRepository& repository = W4dEntityRepository::instance();
        LevelInGame& level = *screen_.pLevel;
        const MexPoint3d placedAt = transform.position();
        if (!repository.contains(name) || !level.contains(placedAt.x(), placedAt.y()))
            return;
        const MexPoint3d at(placedAt.x(), placedAt.y(), level.terrainHeight(placedAt.x(), placedAt.y()));
        CtlCountedPtr<W4dEntity> prototype;
        repository.prototypeEntity(&prototype, name);
        if (!prototype.isSet())
            return;
        // In the one domain of the landscape, which the scene draws from its camera's.
        auto* pModel = new W4dEntity(*prototype, screen_.pGathering, MexTransform3d());
        // makeLocator() finds the region or realm portal by this name, so it must be set before
        // the call below. That call also needs the updated volume, since it measures the box's
        // height.
        pModel->name(name.view());
        MexTransform3d placed = transform;
        placed.setPosition(at);
        pModel->globalTransform(placed);
        // A copy's volume is worked out from its meshes, so that it can be picked.
        pModel->updateBoundingVolume();
        screen_.makeLocator(pModel);
    }

private:
    VLGuiRealmMapImpl& screen_;
};

double VLGuiRealmMapImpl::worldNow() const
{
    return W4dManager::instance().time();
}

// Text that does not start with a number also gives 0, as strtod does; "60 deg" gives 60. Callers
// that cannot use 0 must supply their own default, as fieldOfViewOf() and zoomFactorOf() do.
double VLGuiRealmMapImpl::cameraValue(std::string_view property) const
{
    if (!dialog.hasItem("landscape_camera"))
        return 0.0;
    const VLGuiDialogItemData& item = dialog.itemData("landscape_camera");
    if (!item.hasProperty(property))
        return 0.0;
    const ctl_vector<string> values = item.property(property);
    if (values.empty())
        return 0.0;
    return std::strtod(values.front().c_str(), nullptr);
}

// 60 gives 1.047 radians; 0, which is also what a missing property reads as, gives 45 degrees or
// 0.785.
double VLGuiRealmMapImpl::fieldOfViewOf(double degrees)
{
    return radians(degrees > 0.0 ? degrees : 45.0);
}

double VLGuiRealmMapImpl::zoomFactorOf(double factor)
{
    return factor > 0.0 ? factor : 1.0;
}

double VLGuiRealmMapImpl::verticalFieldOfView() const
{
    return fieldOfViewOf(cameraValue("vertical_fov"));
}

double VLGuiRealmMapImpl::zoomFactor() const
{
    return zoomFactorOf(cameraValue("zoom_factor"));
}

// Builds the root, scene and level, then gathers the tiles' entities in one domain and reads the
// environment. Without a realm the level is made from an empty path and no environment is read.
void VLGuiRealmMapImpl::buildLandscape()
{
    pRoot = std::make_unique<W4dRoot>(LANDSCAPE_ROOT_ID);
    pScene = std::make_unique<W4dScene>(pRoot.get());
    if (W4dSceneManager* pScenes = W4dManager::instance().sceneManager())
        pScenes->addScene(0, pScene.get());

    const SysPathName planet = pRealm ? pRealm->planetFile() : SysPathName();
    pLevel = std::make_unique<LevelInGame>(pScene.get(),
                                           makeTerrainFileSet(planet, "mesh_set_low", TERRAIN_USE_PERSISTED));
    VLPhysEntityIdRegistry::instance().buildLevelTable(*pLevel);
    pTerrainQuery = std::make_unique<LevelInGameTerrainQuery>(pLevel.get());
    pRoot->terrainQuery(pTerrainQuery.get());

    pGathering = new W4dDomain(pRoot.get(), MexTransform3d());
    for (std::uint32_t row = 0; row < pLevel->rows(); ++row)
        for (std::uint32_t column = 0; column < pLevel->columns(); ++column)
        {
            W4dDomain* pTile = pLevel->domain(int(column), int(row));
            if (!pTile)
                continue;
            // Attaching a child elsewhere takes it off the tile, so the first child changes each
            // time and the loop ends when the tile is empty.
            while (W4dEntity* pChild = pTile->pFirstChild())
                pChild->attachTo(pGathering);
        }

    const SysPathName environment = sibling(planet, "env");
    W4dSimpleEnvironment* pRead = nullptr;
    // The order of the tests matters: the file is read only for a known realm and when it exists,
    // and pRead is taken over only if the read succeeds.
    if (pRealm && dataFileExists(environment) &&
        readSimpleEnvironment(environment.pathname().view(), &pRead, pScene.get()))
    {
        pEnvironment.reset(pRead);
        pEnvironment->lightOn();
    }
}

// The manager takes over pNavWorld, which is why destroyNavigation() only clears that pointer. The
// realm's obstacle file is read here, before makeLocator() adds the obstacles of the placed
// models.
void VLGuiRealmMapImpl::buildNavigation()
{
    pNavWorld = new VLGuiRealmMapNavWorld(*pLevel, pGathering);
    pNavigation = std::make_unique<NavManager>(pNavWorld, new VLGuiRealmMapRaceRelations, 1.0f, false);
    if (pRealm)
        NavObstacleFileReader().read(sibling(pRealm->planetFile(), "nav"), *pNavigation);
}

void VLGuiRealmMapImpl::placeModels()
{
    if (!pRealm)
        return;
    const SysPathName placements = sibling(pRealm->planetFile(), "eif");
    if (!dataFileExists(placements))
        return;
    SysPathName modelSet;
    modelSetFileName(&modelSet, pRealm->modelsFile());
    W4dEntityRepository& repository = W4dEntityRepository::instance();
    // The set is loaded only while the placements are read; each placed model is a copy of its
    // prototype.
    repository.load(modelSet, false);
    VLGuiRealmMapPlacements(*this).read(placements);
    repository.unload(modelSet);
}

// Reached through placeModels(), which returns early without a realm, so pRealm is not null here.
// A name known as both region and realm portal becomes a region; a name known as neither yields no
// locator, only obstacles.
void VLGuiRealmMapImpl::makeLocator(W4dEntity* pModel)
{
    const RenBoundingVolume& volume = pModel->boundingVolume();
    // Only a composite holds a volume of its own; a single mesh keeps its mesh's.
    if (pModel->isComposite() && volume.box().maxCorner().z() - volume.box().minCorner().z() <= 0.0001f)
        pModel->compositeBoundingVolume(new RaisedVolume(volume));

    const string& name = pModel->name().text();
    GuiW4dCommandGroup& group = pScaffold->commandGroup();
    const VLGuiScaffoldRoot& root = pScaffold->root();
    if (pRealm->hasRegion(name))
        locators.push_back(std::make_unique<VLGuiRealmMapRegionLocator>(
            *pNavigation, pRealm->region(name), pModel, group, root, *pScene, dialog.itemData("Region_Tooltip")));
    else if (pRealm->hasRealmPortal(name))
        locators.push_back(std::make_unique<VLGuiRealmMapPortalLocator>(
            *pNavigation, pRealm->realmPortal(name), pModel, group, root, *pScene,
            dialog.itemData("Realm_Portal_Tooltip"), *campaign.realms()));

    if (NavObstacleHolder* pObstacles = NavObstacleSetBuilder().make(*pModel, *pNavigation))
        obstacles.push_back(std::unique_ptr<NavObstacleHolder>(pObstacles));
}

// The first locator in placement order that matches the campaign state decides. With none, the
// party starts mid-level: 100 by 60 gives (50, 30).
MexPoint2d VLGuiRealmMapImpl::partyStart() const
{
    const VLLogCampaignState& campaignState = *campaign.campaignState();
    for (const std::unique_ptr<VLGuiRealmMapLocator>& pLocator : locators)
        if (pLocator->isCurrent(campaignState))
            return pLocator->startPoint(campaignState);
    return MexPoint2d(float(pLevel->xLength() / 2.0), float(pLevel->yLength() / 2.0));
}

// Starts the camera above the middle of the level, with initial_height counted from the ground
// there and not from zero.
void VLGuiRealmMapImpl::buildCamera()
{
    const float x = float(pLevel->xLength() / 2.0);
    const float y = float(pLevel->yLength() / 2.0);
    pCamera = new W4dPerspectiveCamera(W4dManager::instance().sceneManager(), pGathering, MexTransform3d());
    pScene->camera(pCamera);
    const MexPoint3d at(x, y, pLevel->terrainHeight(x, y) + float(cameraValue("initial_height")));
    const MexEulerAngles angles(MexRadians(float(radians(cameraValue("initial_azimuth")))),
                                MexRadians(float(radians(cameraValue("initial_elevation")))), MexRadians(0.0f));
    pCamera->globalTransform(MexTransform3d(angles, at));
    // The far clip is the level's diagonal: 300 by 400 gives 500, and no two points of the level's
    // ground plan lie farther apart.
    pCamera->yonClipDistance(std::sqrt(pLevel->xLength() * pLevel->xLength() + pLevel->yLength() * pLevel->yLength()));
    pCamera->verticalFieldOfView(verticalFieldOfView());

    pConstraint = new VLLogVLZenithMotionConstraint(pCamera, pScene.get(), pLevel.get(), float(cameraValue("min_height")),
                                                    float(cameraValue("max_height")), false);
    pMotionControl = std::make_unique<VLLogZenithMotionControl>(new W4dEntityTransformTarget(pCamera), pConstraint,
                                                                &physRealTimeSource());
    // The control is built with the constraint and the constraint needs the control, so this link
    // back can be set only once both exist.
    pConstraint->setMotionControl(pMotionControl.get());
    // Stays suspended until activate(), so the control does not steer against the tour's flights.
    pMotionControl->suspend();

    if (W4dSoundManager::exists())
    {
        W4dSoundManager& sound = W4dSoundManager::instance();
        sound.useEarModel(true);
        sound.minEarHeight(float(cameraValue("Min_Ear_Height")));
        sound.maxEarHeight(float(cameraValue("Max_Ear_Height")));
        sound.nearEarDistance(float(cameraValue("Near_Ear_Distance")));
        sound.farEarDistance(float(cameraValue("Far_Ear_Distance")));
    }
}

void VLGuiRealmMapImpl::centreOnLeader()
{
    MexPoint3d at = pParty->leaderPosition();
    pConstraint->constrainPosition(&at);
}

MexTransform3d VLGuiRealmMapImpl::lookAt(const MexPoint3d& position, const MexPoint3d& target,
                                         const MexTransform3d& fallback)
{
    MexVec3 xAxis(position, target);
    // Position and target coincide: there is no direction to take, so the fallback's x axis is
    // used.
    if (xAxis.length() <= 0.0f)
        fallback.xBasis(xAxis);
    MexTransform3d result;
    // Straight above or below, the horizontal perpendicular has no length: the y axis stays.
    if (std::hypot(xAxis.x(), xAxis.y()) < 1e-6f * xAxis.length())
    {
        // The limit scales with the distance: looking 100 straight down, a sideways offset below
        // 0.0001 still counts as vertical.
        MexVec3 yAxis;
        fallback.yBasis(yAxis);
        result.setFromAxes(MexTransform3d::X_XY, xAxis, yAxis, position);
    }
    else
        result.setFromAxes(MexTransform3d::X_XZ, xAxis, MexVec3(0.0f, 0.0f, 1.0f), position);
    return result;
}

// Returns the arrival time, so callers can chain flights by passing it as the next start.
double VLGuiRealmMapImpl::cameraMove(const MexTransform3d& from, const MexTransform3d& to, double startTime)
{
    PhysLinearTravelPlan::Route route(new ctl_vector<MexTransform3d>);
    route->push_back(from);
    route->push_back(to);
    const auto speed = [this](const char* name) { return float(radians(cameraValue(name))); };
    auto* pPlan = new PhysLinearTravelPlan(route, 0.0f, speed("linear_speed"), speed("linear_acceleration"),
                                           speed("linear_decceleration"), speed("rotation_speed"),
                                           speed("rotation_acceleration"), speed("rotation_decceleration"), true);
    const PhysMotionPlan::PlanPtr plan(pPlan);
    w4dAddGlobalPlan(*pCamera, plan, startTime, 1, 0);
    return startTime + pPlan->duration();
}

// Queues all flights in one go on the world's clock. If now is 10, dwell_time is 1, a turn takes 2
// and the reveal moves t to 16, the turns start at 11 and 16, tourTurns is {11, 16} and, with 2
// for the turn back, phaseEndTime is 18.
bool VLGuiRealmMapImpl::planTour()
{
    pScaffold->updateWorldClock();
    double t = worldNow() + cameraValue("dwell_time");
    const MexTransform3d start = pCamera->globalTransform();
    MexTransform3d current = start;
    for (const std::unique_ptr<VLGuiRealmMapLocator>& pLocator : locators)
    {
        if (!pLocator->isNewlyRevealed())
            continue;
        // Only the direction changes: each turn keeps the camera's position and starts from where
        // the last one ended.
        const MexTransform3d turned = lookAt(current.position(), pLocator->position(), current);
        tourTurns.push_back(t);
        t = cameraMove(current, turned, t);
        current = turned;
        // Passes t as the start of the reveal and also by address, so that the reveal can push the
        // next turn back.
        pLocator->revealAt(t, &t);
    }
    if (tourTurns.empty())
        return false;
    tourTurns.push_back(t);
    phaseEndTime = cameraMove(current, start, t);
    return true;
}

// Turns the camera to the leader and then flies it in, the second flight starting when the first
// arrives. Input goes first, because deactivate() also suspends the motion control, which would
// otherwise still steer the camera.
void VLGuiRealmMapImpl::startZoom()
{
    deactivate();
    pScaffold->updateWorldClock();
    const double now = worldNow();
    pCamera->hitherClipDistance(cameraValue("zoom_hither_clip"));
    const MexTransform3d current = pCamera->globalTransform();
    const float height = pParty->leaderHeight();
    const MexPoint3d feet = pParty->leaderPosition();
    // Aims at half the leader's height instead of the feet: feet at z 10 and height 2 give z 11.
    const MexPoint3d target(feet.x(), feet.y(), feet.z() + height / 2.0f);
    const MexTransform3d turned = lookAt(current.position(), target, current);
    double t = cameraMove(current, turned, now);

    // Framing: the leader fills the zoom factor's part of the visible height.
    const double distance = (double(height) / zoomFactor() / 2.0) / std::tan(pCamera->verticalFieldOfView() / 2.0);
    // With height 2, zoom factor 0.5 and a field of view of 45 degrees, the distance is (2 / 0.5 /
    // 2) / tan 22.5 = 2 / 0.414 = 4.83. The view is 4 high at that range, so the leader takes half
    // of it. The camera is set back from the target by this distance, against its viewing
    // direction.
    MexVec3 forward;
    turned.xBasis(forward);
    MexTransform3d framed = turned;
    framed.setPosition(MexPoint3d(target.x() - float(distance) * forward.x(), target.y() - float(distance) * forward.y(),
                                  target.z() - float(distance) * forward.z()));
    t = cameraMove(turned, framed, t);
    // The added dwell_time holds the framed view for a while before stateStep() finishes the
    // screen.
    phaseEndTime = t + cameraValue("dwell_time");
    state = ZOOMING;
}

// The control goes first, since it works on the camera and owns the constraint; pConstraint would
// dangle from then on, so it is cleared. The scene lets go of the camera before it is deleted.
void VLGuiRealmMapImpl::destroyCamera()
{
    pMotionControl.reset();
    pConstraint = nullptr;
    if (pScene)
        pScene->camera(nullptr);
    delete pCamera;
    pCamera = nullptr;
}

// The obstacle holders go before the manager they were made for.
void VLGuiRealmMapImpl::destroyNavigation()
{
    obstacles.clear();
    pNavigation.reset();
    pNavWorld = nullptr;
}

// Works from users to used: the root drops its pointer to the terrain query before the query is
// deleted, the scene leaves the scene manager before it is deleted, and the root, on which the
// scene was built, goes last.
void VLGuiRealmMapImpl::destroyLandscape()
{
    pEnvironment.reset();
    if (pRoot)
        pRoot->terrainQuery(nullptr);
    pTerrainQuery.reset();
    pLevel.reset();
    if (pScene)
    {
        if (W4dSceneManager* pScenes = W4dManager::instance().sceneManager())
            pScenes->removeScene(pScene.get());
        pScene.reset();
    }
    pRoot.reset();
}
