/*
 * Draws the round map of the level in the in-game dialog and turns clicks on it into orders and
 * camera moves. update() gathers the scenario's state into lists of blips in map units,
 * updateView() derives the map's rotation and the view indicator from the current camera, and
 * render() puts both together. VLGuiScannerMap is the cursor target in front of the implementation
 * and forwards to it. Its hit test stores the world point under the cursor, which the cursor mode
 * and the click handling read afterwards, so the test has to come before them.
 */
#include "game/screens/ingame/scannermap.hpp"

#include "game/screens/ingame/cursormanager.hpp"
#include "game/screens/ingame/ingamecommandgroup.hpp"
#include "game/screens/ingame/ingamescaffold.hpp"
#include "game/screens/ingame/resource.hpp"
#include "game/screens/ingame/resourcemanager.hpp"

#include "game/screens/core/dialogart.hpp"
#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/core/widgetproperties.hpp"

#include "game/data/dataparser.hpp"
#include "game/data/generaldata.hpp"
#include "game/data/race.hpp"
#include "game/logic/actors/actor.hpp"
#include "game/logic/cameras/cameras.hpp"
#include "game/logic/cameras/motioncontrol.hpp"
#include "game/logic/scenario/controller.hpp"
#include "game/logic/scenario/entryexitportal.hpp"
#include "game/logic/scenario/fogofwarvisual.hpp"
#include "game/logic/scenario/placeofpower.hpp"
#include "game/logic/scenario/scenario.hpp"

#include "base/debugprint.hpp"
#include "devices/key.hpp"
#include "devices/keyevent.hpp"
#include "gui/autotabnavigator.hpp"
#include "gui/updateresponder.hpp"
#include "maths/alignedbox2d.hpp"
#include "maths/radians.hpp"
#include "maths/transform2d.hpp"
#include "maths/transform3d.hpp"
#include "maths/vec2.hpp"
#include "maths/vec3.hpp"
#include "render/2ddevicelock.hpp"
#include "render/2dlineset.hpp"
#include "render/2dtexturedquad.hpp"
#include "render/2dtextureddisc.hpp"
#include "render/camera.hpp"
#include "render/colour.hpp"
#include "render/device.hpp"
#include "render/material.hpp"
#include "render/multitexture.hpp"
#include "render/texture.hpp"
#include "render/uvrectmapper.hpp"
#include "render/uvunitytransform.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "system/pathname.hpp"
#include "terrain/levelingame.hpp"
#include "utility/textutilities.hpp"
#include "world/camera.hpp"
#include "world/manager.hpp"
#include "world/scene.hpp"

#include <array>
#include <cmath>
#include <ostream>
#include <vector>

namespace
{
// Race numbers index the slots directly, 0 to 8. update() visits 1 to 8; slot 0 also serves race
// numbers outside the range in addActorBlip().
constexpr std::size_t N_RACE_SLOTS = 9;

double number(const VLGuiDialogItemData& item, std::string_view name)
{
    return utlLeadingDecimal(vlGuiFirstValue(item, name).view());
}

const RenUVTransform& unity()
{
    static const RenUVUnityTransform transform;
    return transform;
}

// The reflection about the dialog's x axis.
MexTransform2d reflection()
{
    MexTransform2d r;
    r.setReflection(MexVec2(1.0f, 0.0f));
    return r;
}

// The right operand applies first: times(mapTransform_, x) takes a placement x in map units and
// carries it onto the turned map.
MexTransform2d times(const MexTransform2d& a, const MexTransform2d& b)
{
    MexTransform2d out;
    mexMultiply(a, b, out);
    return out;
}

// A grey material with the chosen alternative of a multi-texture file, when the file exists.
RenMaterial greyMultiTextured(float grey, const string& file)
{
    // An empty name, a missing file and a failed load all end with this plain grey material, so
    // callers get something to draw with in each case.
    RenMaterial material(RenColour(grey, grey, grey, 1.0f));
    if (file.empty())
        return material;
    const SysPathName path(file.view());
    if (!path.existsAsFile())
        return material;
    const CtlCountedPtr<RenMultiTexture> pEffect = RenMultiTexture::fromFile(path, RenDevice::current());
    if (pEffect.isSet())
    {
        // Separates the material from others that may share its data before it is changed.
        material.makeUnique();
        material.setMultiTexture(pEffect);
    }
    return material;
}

// A material without an effect counts as 0 stages, so the callers' test for more than one stage
// also covers a missing effect.
std::uint32_t stagesOf(const RenMaterial& material)
{
    const CtlCountedPtr<RenMultiTexture> pEffect = material.textureEffect();
    return pEffect.isSet() ? pEffect->stageCount() : 0;
}

// The material with the fog texture on its effect's stage 1; a copy of the effect, so that other
// users of it keep theirs.
RenMaterial withFogStage(const RenMaterial& material, const RenTexture& fog)
{
    const CtlCountedPtr<RenMultiTexture> pEffect = material.textureEffect();
    // Stages count from 0, so stage 1 exists only from two stages upwards; with fewer the material
    // comes back unchanged.
    if (!pEffect.isSet() || pEffect->stageCount() < 2)
        return material;
    CtlCountedPtr<RenMultiTexture> pCopy = pEffect->clone();
    pCopy->setStageTexture(1, fog);
    RenMaterial result(material);
    result.makeUnique();
    result.setMultiTexture(pCopy);
    return result;
}

// Four arms from the centre, each of length r, so the whole cross is 2 * r across.
std::unique_ptr<Ren2dLineSet> cross(const RenColour& colour, float r)
{
    auto pLines = std::make_unique<Ren2dLineSet>(RenMaterial(colour));
    const MexPoint2d centre(0, 0);
    pLines->insertLine(0, Ren2dLine(centre, MexPoint2d(0, -r)));
    pLines->insertLine(1, Ren2dLine(centre, MexPoint2d(-r, 0)));
    pLines->insertLine(2, Ren2dLine(centre, MexPoint2d(0, r)));
    pLines->insertLine(3, Ren2dLine(centre, MexPoint2d(r, 0)));
    return pLines;
}

// Takes the full side length, unlike the other quads of the map, whose sizes are given as radii
// and doubled.
std::unique_ptr<Ren2dTexturedQuad> dot(const RenColour& colour, float side)
{
    auto pDot = std::make_unique<Ren2dTexturedQuad>(RenMaterial(colour), side, side);
    pDot->setPixelAligned(true);
    return pDot;
}
} // namespace

// One marker on the map. Many blips share one shape, so a blip adds little more than a position to
// it.
struct VLGuiScannerBlip
{
    // Borrowed from the map's own shape members, which must stay in place while blips refer to
    // them.
    Ren2dElement* pShape = nullptr;
    // Only places of power on the map's fog stage have one.
    std::unique_ptr<RenUVTransform> pUVTransform;
    // In map units about the map's centre; the map's rotation and dialog position are added only
    // when drawing.
    MexTransform2d transform;
};

// Holds the shapes, blips and transforms behind VLGuiScannerMap. It is an extra object of the root
// scene, not of the battle scene.
class VLGuiScannerMapImpl : public GuiUpdateResponder, public W4dExtraObject
{
public:
    VLGuiScannerMapImpl(VLGuiIngameCommandGroup& commandGroup, LevelInGame& level, const VLGuiDialogItemData& item,
                        VLGuiIngameScaffold& scaffold);
    ~VLGuiScannerMapImpl() override;

    string name() const override { return "VLGuiScannerMapImpl"; }
    void update() override;
    void render() override;

    MexTransform2d worldToMap(float x, float y) const;
    MexTransform2d onMap(const MexTransform2d& x) const { return times(mapTransform_, x); }
    // The reflection applies to the shape before t places it, so it flips the shape about its own
    // origin and leaves its position alone.
    MexTransform2d toRootTransform(const MexTransform2d& t) const
    {
        return pScaffold_->root().reflectedTransform(times(t, reflection()));
    }
    void updateView();
    void applyFog(const RenTexture& fog);
    // The fog's UV rectangle for a shape of that size centred on the world point.
    std::unique_ptr<RenUVTransform> fogMapper(const MexPoint2d& centre, float width, float height,
                                              const MexAlignedBox2d& uvBox) const;
    void addActorBlip(VLLogActor& actor, double now);
    void fillPlacesOfPower();
    bool findCursorTarget();
    // Shapes without a UV transform of their own are drawn with the unit one.
    void draw(Ren2dElement& shape, const MexTransform2d& t, const RenUVTransform* pUV, double scale = 1.0) const
    {
        shape.render(toRootTransform(t), normalisedDepth_, scale, pUV ? pUV : &unity());
    }
    void drawBlips(const std::vector<VLGuiScannerBlip>& blips, double scale = 1.0) const
    {
        for (const VLGuiScannerBlip& blip : blips)
            draw(*blip.pShape, onMap(blip.transform), blip.pUVTransform.get(), scale);
    }

    // One depth for all the shapes, so layering comes from the order of the calls in render().
    double normalisedDepth_;
    // Map units per world unit, with its inverse beside it for the way back from cursor to world.
    double scale_ = 1.0;
    double inverseScale_ = 1.0;
    // Serves both as the side of the indicator's quad and as a factor of the wanted size; render()
    // divides it out again.
    double viewIndicatorScale_;
    // Has to stay declared after viewIndicatorScale_, from which the constructor initialises it.
    double viewIndicatorSize_;
    MexTransform2d bearingCorrection_;
    LevelInGame* pLevel_;
    MexPoint2d worldCentre_;
    // Changes only while the cursor is over the disc; on the ring it keeps the last point.
    MexPoint3d cursorWorldPoint_{0, 0, 0};
    // The position comes from the dialog item, the rotation from updateView().
    MexTransform2d mapTransform_;
    // Starts equal to mapTransform_ but is not turned with it, so the border stands still around
    // the moving map.
    MexTransform2d borderTransform_;
    MexTransform2d viewIndicatorTransform_;
    MexTransform2d compassTransform_;
    VLGuiIngameScaffold* pScaffold_;
    VLGuiIngameCommandGroup* pCommandGroup_;
    bool cursorOverMap_ = false;
    // Squared, so that the hit test can compare distances without a square root.
    float mapRadiusSquared_ = 0.0f;
    float borderRadiusSquared_ = 0.0f;
    // The flash and portal cycles run on the world manager's time, whereas the under-attack expiry
    // is measured in simulation time.
    double flashOnTime_;
    double flashCycleTime_;
    double portalOnTime_;
    double portalCycleTime_;
    double underAttackExpiryTime_;
    // The texture applied last. update() compares it with the scenario's and touches the materials
    // only when they differ.
    RenTexture fogTexture_;
    bool fogOnMapStages_ = false;

    std::unique_ptr<Ren2dTexturedQuad> pMap_;
    // Exists only when fog is enabled and the map's material has no second stage to carry it.
    // Other methods test this pointer to learn which way the fog is drawn.
    std::unique_ptr<Ren2dTexturedDisc> pFogDisc_;
    std::unique_ptr<RenUVTransform> pMapUV_;
    std::unique_ptr<RenUVTransform> pDiscUV_;
    std::unique_ptr<Ren2dTexturedQuad> pBorder_;
    std::unique_ptr<Ren2dTexturedQuad> pViewIndicator_;
    std::unique_ptr<Ren2dTexturedQuad> pCompass_;
    std::unique_ptr<Ren2dTexturedQuad> pSelectedDot_;
    std::array<std::unique_ptr<Ren2dTexturedQuad>, N_RACE_SLOTS> raceDots_, allyDots_, enemyDots_;
    std::unique_ptr<Ren2dLineSet> pSelectedCross_;
    std::array<std::unique_ptr<Ren2dLineSet>, N_RACE_SLOTS> raceCrosses_, allyCrosses_, enemyCrosses_;
    std::unique_ptr<Ren2dTexturedQuad> pPlaceOfPower_;
    std::unique_ptr<Ren2dTexturedQuad> pPortal_;

    std::vector<VLGuiScannerBlip> placeOfPowerBlips_;
    std::vector<VLGuiScannerBlip> portalBlips_;
    std::vector<VLGuiScannerBlip> creatureBlips_;
    std::vector<VLGuiScannerBlip> flashingCreatureBlips_;
    std::vector<VLGuiScannerBlip> wizardBlips_;
    std::vector<VLGuiScannerBlip> flashingWizardBlips_;
};

VLGuiScannerMapImpl::VLGuiScannerMapImpl(VLGuiIngameCommandGroup& commandGroup, LevelInGame& level,
                                         const VLGuiDialogItemData& item, VLGuiIngameScaffold& scaffold)
    : normalisedDepth_(scaffold.root().normalisedDepth(item.depth())),
      viewIndicatorScale_(number(item, "View_Indicator_Scale")),
      viewIndicatorSize_(viewIndicatorScale_),
      bearingCorrection_(MexRadians(float(-number(item, "View_Indicator_Bearing_Correction") * M_PI / 180.0))),
      pLevel_(&level),
      worldCentre_(float(level.xLength() / 2.0), float(level.yLength() / 2.0)),
      pScaffold_(&scaffold),
      pCommandGroup_(&commandGroup),
      flashOnTime_(number(item, "Flash_On_Time")),
      flashCycleTime_(number(item, "Flash_Cycle_Time")),
      portalOnTime_(number(item, "EEP_On_Time")),
      portalCycleTime_(number(item, "EEP_Cycle_Time")),
      underAttackExpiryTime_(number(item, "Under_Attack_Expiry_Time"))
{
    scaffold.root().scene()->addExtraObject(this);

    const float mapRadius = float(number(item, "Map_Radius"));
    const float borderRadius = float(number(item, "Border_Radius"));
    const float dotSize = float(number(item, "Dot_Size"));
    const float crossRadius = float(number(item, "Cross_Radius"));
    const float popRadius = float(number(item, "POP_Radius"));
    const float eepRadius = float(number(item, "EEP_Radius"));
    const float brightness = float(number(item, "Map_Brightness"));
    const float fogRadius = float(number(item, "FoW_Radius"));
    // Raised to 0 before the cast, because converting a negative double to an unsigned integer is
    // undefined.
    const auto fogEdges = static_cast<std::uint32_t>(std::max(0.0, number(item, "FoW_Edge_Count")));
    const float compassRadius = float(number(item, "Compass_Radius"));

    mapRadiusSquared_ = mapRadius * mapRadius;
    borderRadiusSquared_ = borderRadius * borderRadius;
    const double longer = std::max(level.xLength(), level.yLength());
    // The longer side of the level spans the disc's diameter. With a map radius of 64 and a level
    // of 1024 by 512, the scale is 128 / 1024 = 0.125 and the shorter side takes 64 of the 128
    // units. A level without extent gets 1, which avoids dividing by zero.
    scale_ = longer > 0.0 ? 2.0 * mapRadius / longer : 1.0;
    inverseScale_ = 1.0 / scale_;
    mapTransform_ = borderTransform_ = viewIndicatorTransform_ = item.position();
    // An offset from the map's centre in map units. Drawn through onMap(), it carries the compass
    // round the centre as the map turns.
    compassTransform_ = MexTransform2d(MexPoint2d(0.0f, float(number(item, "Compass_Orbit_Radius"))));

    pMap_ = std::make_unique<Ren2dTexturedQuad>(greyMultiTextured(brightness, vlGuiFirstValue(item, "Map_Texture")),
                                                2 * mapRadius, 2 * mapRadius);
    pBorder_ = std::make_unique<Ren2dTexturedQuad>(vlGuiTextureMaterial(vlGuiFirstValue(item, "Border_Texture").view()),
                                                   2 * borderRadius, 2 * borderRadius);
    pCompass_ = std::make_unique<Ren2dTexturedQuad>(
        vlGuiTextureMaterial(vlGuiFirstValue(item, "Compass_Texture").view()), 2 * compassRadius, 2 * compassRadius);

    const VLLogScenario& scenario = VLLogScenario::instance();
    const bool fog = scenario.fogOfWarEnabled();
    // Fog is shown in one of two ways: as stage 1 of the map's own effect if that has more than
    // one stage, otherwise as a separate disc drawn over the map.
    fogOnMapStages_ = stagesOf(pMap_->material()) > 1;
    if (fog && fogOnMapStages_)
        pMapUV_ = fogMapper(worldCentre_, pMap_->width(), pMap_->height(), MexAlignedBox2d(pMap_->uv(0), pMap_->uv(3)));
    else if (fog)
    {
        pFogDisc_ = std::make_unique<Ren2dTexturedDisc>(RenMaterial(RenColour(brightness, brightness, brightness, 1.0f)),
                                                        fogEdges, fogRadius);
        pDiscUV_ = fogMapper(worldCentre_, 2 * fogRadius, 2 * fogRadius,
                             MexAlignedBox2d(MexPoint2d(0, 0), MexPoint2d(1, 1)));
    }
    // Reached without fog and with the fog disc; in both cases the map's texture coordinates stay
    // as they are.
    if (!pMapUV_)
        pMapUV_ = std::make_unique<RenUVUnityTransform>();

    pSelectedDot_ = dot(RenColour(1.0f, 1.0f, 1.0f, 1.0f), dotSize);
    pSelectedCross_ = cross(RenColour(1.0f, 1.0f, 1.0f, 1.0f), crossRadius);
    const VLPhysGeneralData& colours = VLPhysDataParser::instance().generalData();
    for (std::size_t i = 0; i < N_RACE_SLOTS; ++i)
    {
        const auto race = std::int32_t(i);
        // An override lends a race the scanner colours of another. If race 2 is shown as 4, slot 2
        // gets the colours of 4.
        const auto j = std::size_t(scenario.hasScannerOverride(race) ? scenario.scannerDisplayRace(race) : race);
        // An override outside 0 to 8 falls back to the race's own colours. A negative one turns
        // into a huge unsigned number and fails the same test.
        const std::size_t k = j < N_RACE_SLOTS ? j : i;
        raceDots_[i] = dot(colours.raceScannerColour(k), dotSize);
        allyDots_[i] = dot(colours.allyScannerColour(k), dotSize);
        enemyDots_[i] = dot(colours.enemyScannerColour(k), dotSize);
        raceCrosses_[i] = cross(colours.raceScannerColour(k), crossRadius);
        allyCrosses_[i] = cross(colours.allyScannerColour(k), crossRadius);
        enemyCrosses_[i] = cross(colours.enemyScannerColour(k), crossRadius);
    }

    pPlaceOfPower_ = std::make_unique<Ren2dTexturedQuad>(greyMultiTextured(1.0f, vlGuiFirstValue(item, "POP_Texture")),
                                                         2 * popRadius, 2 * popRadius);
    pPlaceOfPower_->setPixelAligned(true);
    // Needs pPlaceOfPower_, whose address goes into each blip and whose size and stages decide on
    // the fog mapping.
    fillPlacesOfPower();
    pPortal_ = std::make_unique<Ren2dTexturedQuad>(vlGuiTextureMaterial(vlGuiFirstValue(item, "EEP_Texture").view()),
                                                   2 * eepRadius, 2 * eepRadius);
    const float side = float(viewIndicatorScale_);
    pViewIndicator_ = std::make_unique<Ren2dTexturedQuad>(
        vlGuiTextureMaterial(vlGuiFirstValue(item, "View_Indicator_Texture").view()), side, side);
    updateView();
    // Comes after the map, the fog disc and the place of power shape are built, as applyFog()
    // changes their materials.
    if (fog)
        applyFog(VLLogScenario::instance().fogOfWarMemento().fogTexture());
}

VLGuiScannerMapImpl::~VLGuiScannerMapImpl()
{
    // Takes the object out of the scene's list before it is gone, matching the registration in the
    // constructor.
    pScaffold_->root().scene()->removeExtraObject(this);
}

// Measures from the world's centre and flips y, which runs the other way on the map. With the
// centre at (512, 256) and a scale of 0.125, the world point (768, 128) lands on (32, 16).
// findCursorTarget() holds the inverse, and the two must change together.
MexTransform2d VLGuiScannerMapImpl::worldToMap(float x, float y) const
{
    return MexTransform2d(
        MexPoint2d(float((x - worldCentre_.x()) * scale_), float(-(y - worldCentre_.y()) * scale_)));
}

std::unique_ptr<RenUVTransform> VLGuiScannerMapImpl::fogMapper(const MexPoint2d& centre, float width, float height,
                                                               const MexAlignedBox2d& uvBox) const
{
    const VLLogFogOfWarVisual& fog = VLLogScenario::instance().fogOfWarMemento();
    // Half the shape's size, turned from map units into world units. A map quad 128 wide at a
    // scale of 0.125 gives 64 * 8 = 512, so about a centre of 512 it covers 0 to 1024.
    const float ex = float(width / 2.0 * inverseScale_), ey = float(height / 2.0 * inverseScale_);
    MexPoint2d low(centre.x() - ex, centre.y() - ey);
    MexPoint2d high(centre.x() + ex, centre.y() + ey);
    // Both corners are converted in place from world coordinates to those of the fog texture.
    fog.normalise(low);
    fog.normalise(high);
    return std::make_unique<RenUVRectMapper>(uvBox, MexAlignedBox2d(low, high));
}

// Puts the texture where the constructor decided the fog belongs. It runs again whenever the
// scenario hands out a different texture.
void VLGuiScannerMapImpl::applyFog(const RenTexture& fog)
{
    fogTexture_ = fog;
    if (pFogDisc_)
    {
        RenMaterial material = pFogDisc_->material();
        material.makeUnique();
        material.setTexture(fog);
        pFogDisc_->setMaterial(material);
        // With a disc the other materials stay without fog, since the disc is drawn over the map
        // and the places of power alike.
        return;
    }
    // The two materials come from separate files, so each is checked for a second stage on its
    // own.
    if (stagesOf(pPlaceOfPower_->material()) > 1)
        pPlaceOfPower_->setMaterial(withFogStage(pPlaceOfPower_->material(), fog));
    if (stagesOf(pMap_->material()) > 1)
        pMap_->setMaterial(withFogStage(pMap_->material(), fog));
}

void VLGuiScannerMapImpl::fillPlacesOfPower()
{
    placeOfPowerBlips_.clear();
    const VLLogScenario& scenario = VLLogScenario::instance();
    // Places of power get blips only while fog of war is enabled; without it the list stays empty.
    if (!scenario.fogOfWarEnabled())
        return;
    // Matches applyFog(): only when there is no disc does the shape's stage 1 receive the fog, and
    // only then does each place need coordinates of its own into it.
    const bool ownMapper = stagesOf(pPlaceOfPower_->material()) > 1 && !pFogDisc_;
    const std::uint32_t first = 7000;
    // Ids run on from 7000, so three places are looked up as 7000, 7001 and 7002. An id that
    // yields no place is skipped.
    for (std::uint32_t id = first; id < first + scenario.placesOfPower(); ++id)
    {
        const VLLogPlaceOfPower* pPlace = scenario.placeOfPowerById(id);
        if (!pPlace)
            continue;
        const MexPoint3d at = pPlace->position();
        VLGuiScannerBlip& blip = placeOfPowerBlips_.emplace_back();
        blip.pShape = pPlaceOfPower_.get();
        blip.transform = worldToMap(at.x(), at.y());
        if (ownMapper)
            blip.pUVTransform = fogMapper(MexPoint2d(at.x(), at.y()), pPlaceOfPower_->width(), pPlaceOfPower_->height(),
                                          MexAlignedBox2d(pPlaceOfPower_->uv(0), pPlaceOfPower_->uv(3)));
    }
}

// Rebuilds the blips from nothing each time, so an actor that died, went out of sight or changed
// sides needs no removal, and no pointer to an actor is kept between updates.
void VLGuiScannerMapImpl::update()
{
    VLLogScenario& scenario = VLLogScenario::instance();
    if (scenario.fogOfWarEnabled() && !(scenario.fogOfWarMemento().fogTexture() == fogTexture_))
        applyFog(scenario.fogOfWarMemento().fogTexture());
    const double now = SimManager::instance().simTime().time();
    portalBlips_.clear();
    wizardBlips_.clear();
    flashingWizardBlips_.clear();
    creatureBlips_.clear();
    flashingCreatureBlips_.clear();
    fillPlacesOfPower();

    const ctl_pvector<VLLogEntryExitPortal> portals = scenario.entryExitPortals();
    for (const VLLogEntryExitPortal* pPortal : portals)
        if (pPortal->isActive())
        {
            const MexPoint3d at = pPortal->transform().position();
            portalBlips_.push_back(VLGuiScannerBlip{pPortal_.get(), nullptr, worldToMap(at.x(), at.y())});
        }

    updateView();

    const std::int32_t local = scenario.localRace();
    // Starts at 1, so mobile actors of race 0 get no blip.
    for (std::int32_t race = 1; race < std::int32_t(N_RACE_SLOTS); ++race)
        for (VLLogActor* pActor : scenario.raceMobileActors(race))
        {
            if (!pActor->hasEntity() || pActor->isDead())
                continue;
            // Actors of the local race are shown without a sight test; those of other races only
            // while the local race sees them.
            if (race != local && !pActor->isSeenByRace(static_cast<VLPhysRace>(local)))
                continue;
            addActorBlip(*pActor, now);
        }
}

void VLGuiScannerMapImpl::addActorBlip(VLLogActor& actor, double now)
{
    const VLLogScenario& scenario = VLLogScenario::instance();
    const bool wizard = actor.isWizard();
    const auto race = static_cast<std::int32_t>(actor.race());
    // A race outside the table borrows slot 0 rather than reading past the arrays.
    const std::size_t slot = race >= 0 && race < std::int32_t(N_RACE_SLOTS) ? std::size_t(race) : 0;
    Ren2dElement* pShape = nullptr;
    // Selection outranks race and disposition. Every state but NOT_SELECTED counts, including the
    // temporary mark set while a rubber band is being dragged.
    if (actor.selectionState() != VLLogSelection::NOT_SELECTED)
        pShape = wizard ? static_cast<Ren2dElement*>(pSelectedCross_.get()) : pSelectedDot_.get();
    else
    {
        // The race's own colours are the starting point; they remain when the local race has no
        // controller or the disposition is none of those below.
        Ren2dElement* pDot = raceDots_[slot].get();
        Ren2dElement* pCross = raceCrosses_[slot].get();
        if (scenario.localRaceHasController())
            switch (scenario.disposition(race, static_cast<std::int32_t>(scenario.localController().race())))
            {
            case Disposition::ENEMY:
                pDot = enemyDots_[slot].get();
                pCross = enemyCrosses_[slot].get();
                break;
            case Disposition::ALLY:
            case Disposition::PARTY_MEMBER:
                pDot = allyDots_[slot].get();
                pCross = allyCrosses_[slot].get();
                break;
            default:
                break;
            }
        pShape = wizard ? pCross : pDot;
    }
    // Only actors of the locally controlled race flash. With an expiry time of 5, one hit at time
    // 100 flashes until just before 105 and is then shown steadily again. wasAttacked() is asked
    // first, so the time of the last damage counts only if there was any.
    const bool underAttack = scenario.localRaceHasController() && race == static_cast<std::int32_t>(scenario.localController().race()) &&
                             actor.wasAttacked() && now - actor.lastDamageTime() < underAttackExpiryTime_;
    MexPoint3d at;
    actor.position(&at);
    // Four lists let render() blink two of them and draw the wizards after the creatures.
    std::vector<VLGuiScannerBlip>& blips = wizard ? (underAttack ? flashingWizardBlips_ : wizardBlips_)
                                                  : (underAttack ? flashingCreatureBlips_ : creatureBlips_);
    blips.push_back(VLGuiScannerBlip{pShape, nullptr, worldToMap(at.x(), at.y())});
}

// Finds where the camera's view axis meets the ground, sizes the indicator by what is visible
// there and turns the map to the camera's heading.
void VLGuiScannerMapImpl::updateView()
{
    VLLogCameras& cameras = VLLogCameras::instance();
    const W4dCamera& camera = cameras.currentCamera();
    const MexTransform3d& global = camera.globalTransform();
    // A point one unit along the camera's x axis, which serves as its view axis; with the camera's
    // position it defines the line to the ground.
    MexPoint3d p(1, 0, 0);
    global.transform(p);
    const MexPoint3d c = global.position();
    // A view axis that does not descend meets no ground: the indicator stays.
    if (!(c.z() - p.z() > 0.0f))
        return;
    // The ground is taken as the plane z = 0, and t is where the line from c through p reaches it.
    // From a height of 300 with p at 299.5, t is 300 / 0.5 = 600. The return above ensures that
    // the divisor is positive.
    const double t = c.z() / (c.z() - p.z());
    const double gx = (1 - t) * c.x() + t * p.x(), gy = (1 - t) * c.y() + t * p.y();
    // The straight distance from camera to ground point; the last term is the camera's full
    // height, as the ground point lies at 0.
    const double distance = std::sqrt((c.x() - gx) * (c.x() - gx) + (c.y() - gy) * (c.y() - gy) + c.z() * c.z());
    const auto* pLens = dynamic_cast<const RenPerspectiveCamera*>(&camera.pRenCamera());
    // A camera without a perspective lens gives an angle of 0, which makes the indicator's size 0
    // as well.
    const double fov = pLens ? pLens->verticalFieldOfView().asScalar() : 0.0;
    // The height of the view at that distance, times the scale. An angle of 90 degrees, a distance
    // of 400 and a scale of 0.1 give 2 * 1 * 400 * 0.1 = 80.
    viewIndicatorSize_ = 2.0 * std::tan(fov / 2.0) * distance * viewIndicatorScale_;

    MexVec3 y;
    global.yBasis(y);
    MexVec2 v(y.x(), y.y());
    const double length = std::hypot(v.x(), v.y());
    // The horizontal part of the camera's y axis at length 1, with y flipped as in worldToMap().
    // If nothing horizontal is left, (1, 0) stands in and the division by zero is avoided.
    v = length > 0.0 ? MexVec2(float(v.x() / length), float(-v.y() / length)) : MexVec2(1.0f, 0.0f);
    MexTransform2d view = worldToMap(float(gx), float(gy));
    view.setXBasis(v);
    // The correction applies to the indicator before its placement, so it turns the picture about
    // its own centre without moving it.
    viewIndicatorTransform_ = times(view, bearingCorrection_);
    // Turning by the negative angle brings v onto the dialog's x axis, so the camera's heading
    // stays fixed on screen while the map rotates beneath it. For v = (0, 1) the angle is 90
    // degrees and the map turns by -90.
    mapTransform_.setRotation(MexRadians(-std::atan2(v.y(), v.x())));
}

void VLGuiScannerMapImpl::render()
{
    const double t = W4dManager::instance().time();
    // With a cycle of 1 and an on time of 0.25, blips under attack show at t = 7.2 and are hidden
    // at 7.5. A cycle of 0 leaves them undrawn and keeps fmod() from a zero divisor.
    const bool flashing = flashCycleTime_ > 0.0 && std::fmod(t, flashCycleTime_) < flashOnTime_;
    // Portals grow from nothing to full size during the on time and are hidden for the rest of the
    // cycle. With a cycle of 2 and an on time of 0.5, t = 4.25 gives 0.5, half size, and t = 5
    // gives 2, hidden. If either time is 0 the value is 1, which also hides them.
    const double pulse = portalOnTime_ > 0.0 && portalCycleTime_ > 0.0 ? std::fmod(t, portalCycleTime_) / portalOnTime_ : 1.0;
    Ren2dDeviceLock lock;
    // From here the order of the calls is the layering, bottom first. The fog disc follows the
    // places of power, so it dims them, but comes before portals and actors, which stay clear of
    // it.
    draw(*pMap_, mapTransform_, pMapUV_.get());
    drawBlips(placeOfPowerBlips_);
    if (pFogDisc_)
        draw(*pFogDisc_, mapTransform_, pDiscUV_.get());
    if (pulse < 1.0)
        drawBlips(portalBlips_, pulse);
    drawBlips(creatureBlips_);
    if (flashing)
        drawBlips(flashingCreatureBlips_);
    drawBlips(wizardBlips_);
    if (flashing)
        drawBlips(flashingWizardBlips_);
    // Follows the blips, so that the frame covers those reaching past the edge of the disc.
    draw(*pBorder_, borderTransform_, nullptr);
    draw(*pCompass_, onMap(compassTransform_), nullptr);
    // The indicator's square is drawn at the size of the last view update.
    draw(*pViewIndicator_, onMap(viewIndicatorTransform_), nullptr,
         viewIndicatorScale_ > 0.0 ? viewIndicatorSize_ / viewIndicatorScale_ : 1.0);
}

// Tests the disc first and then the wider ring around it. Both make the map the cursor's target,
// but only the disc yields a world point; beyond the ring nothing stored changes.
bool VLGuiScannerMapImpl::findCursorTarget()
{
    const MexPoint2d p = pScaffold_->cursorManager().cursorPosition();
    const MexPoint2d m = mapTransform_.position();
    const float d2 = (m.x() - p.x()) * (m.x() - p.x()) + (m.y() - p.y()) * (m.y() - p.y());
    if (d2 < mapRadiusSquared_)
    {
        cursorOverMap_ = true;
        MexPoint2d v = p;
        // Takes off the map's position and rotation, leaving the cursor in the map units that
        // worldToMap() produces.
        mapTransform_.transformInverse(v);
        // Undoes worldToMap(), including the flipped y: with the centre at (512, 256) and an
        // inverse scale of 8, (32, 16) leads back to (768, 128).
        const float x = float(worldCentre_.x() + v.x() * inverseScale_);
        const float y = float(worldCentre_.y() - v.y() * inverseScale_);
        cursorWorldPoint_ = MexPoint3d(x, y, pLevel_->terrainHeight(x, y));
        return true;
    }
    if (d2 < borderRadiusSquared_)
    {
        cursorOverMap_ = false;
        return true;
    }
    return false;
}

VLGuiScannerMap::VLGuiScannerMap(VLGuiIngameCommandGroup& commandGroup, LevelInGame& level,
                                 const VLGuiDialogItemData& item, VLGuiIngameScaffold& scaffold)
    : GuiCursorTarget(&commandGroup.navigator()),
      pCommandGroup_(&commandGroup),
      pScaffold_(&scaffold),
      pImpl_(std::make_unique<VLGuiScannerMapImpl>(commandGroup, level, item, scaffold))
{
    // Registered only once the implementation exists, as the other methods use it without a check.
    commandGroup.setScannerMap(this);
}

VLGuiScannerMap::~VLGuiScannerMap()
{
    // The map may be destroyed with the cursor still on it, in which case cursorLeft() has not
    // withdrawn it as the mode source.
    pScaffold_->cursorManager().clearCursorModeSource(this);
    pCommandGroup_->clearScannerMap(this);
}

bool VLGuiScannerMap::findCursorTarget(GuiCursorTarget*& pTarget)
{
    if (!pImpl_->findCursorTarget())
        return false;
    pTarget = this;
    return true;
}

// On the ring the mode is 0; over the disc it is chosen for the world point, as that is where a
// click would take effect.
std::int32_t VLGuiScannerMap::cursorMode()
{
    if (!pImpl_->cursorOverMap_)
        return 0;
    return pCommandGroup_->resourceManager().resource().cursorForPoint(pImpl_->cursorWorldPoint_);
}

// From here until cursorLeft() the cursor manager has this object as its source, and so can ask
// cursorMode() for the shape.
void VLGuiScannerMap::cursorEntered()
{
    pScaffold_->cursorManager().setCursorModeSource(this);
}

void VLGuiScannerMap::cursorLeft()
{
    pScaffold_->cursorManager().clearCursorModeSource(this);
}

bool VLGuiScannerMap::doProcessCursorKeyEvent(const DevKeyEvent& event)
{
    // The ring outside the disc takes its clicks and does nothing with them: the last point
    // over the disc is not where the player clicked.
    const bool onRing = !pImpl_->cursorOverMap_;
    // Orders are given on the release of the right button; its press falls through to the end and
    // is not consumed.
    if (event.scanCode() == DevKey::RIGHT_MOUSE && event.action() == DevButtonEvent::RELEASE)
    {
        if (!onRing)
            pCommandGroup_->resourceManager().resource().orderToPoint(pImpl_->cursorWorldPoint_);
        return true;
    }
    if (event.scanCode() == DevKey::LEFT_MOUSE && event.action() == DevButtonEvent::PRESS)
    {
        if (!onRing)
        {
            VLLogCameras& cameras = VLLogCameras::instance();
            // Following stops before the move begins, so that the camera is free to go to the
            // chosen point.
            cameras.stopFollowing();
            cameras.currentMotionControl().moveTo(pImpl_->cursorWorldPoint_);
        }
        return true;
    }
    return false;
}

bool VLGuiScannerMap::isCursorOverMap() const
{
    return pImpl_->cursorOverMap_;
}

// A reference to the stored point, which the next hit test over the disc overwrites; copy it to
// keep it.
const MexPoint3d& VLGuiScannerMap::cursorWorldPoint() const
{
    return pImpl_->cursorWorldPoint_;
}

MexTransform2d VLGuiScannerMap::worldToMap(float x, float y) const
{
    return pImpl_->worldToMap(x, y);
}

const MexTransform2d& VLGuiScannerMap::mapTransform() const
{
    return pImpl_->mapTransform_;
}

// In map units, like a blip's transform; mapTransform() still has to be applied to get its place
// in the dialog.
const MexTransform2d& VLGuiScannerMap::viewIndicatorTransform() const
{
    return pImpl_->viewIndicatorTransform_;
}

double VLGuiScannerMap::viewIndicatorSize() const
{
    return pImpl_->viewIndicatorSize_;
}

// Counts what the last update gathered, whether or not a flashing blip is visible at the moment.
std::size_t VLGuiScannerMap::blipCount(std::int32_t kind) const
{
    const VLGuiScannerMapImpl& impl = *pImpl_;
    switch (kind)
    {
    case CREATURES:
        return impl.creatureBlips_.size();
    case FLASHING_CREATURES:
        return impl.flashingCreatureBlips_.size();
    case WIZARDS:
        return impl.wizardBlips_.size();
    case FLASHING_WIZARDS:
        return impl.flashingWizardBlips_.size();
    case PLACES_OF_POWER:
        return impl.placeOfPowerBlips_.size();
    // Portals have no case of their own: any kind not named above gives their count.
    default:
        return impl.portalBlips_.size();
    }
}

bool VLGuiScannerMap::fogOnMapStages() const
{
    return pImpl_->fogOnMapStages_;
}

std::ostream& operator<<(std::ostream& out, const VLGuiScannerMap& map)
{
    baseWriteDebugStart(out, "VLGuiScannerMap", &map);
    baseWriteDebugEnd(out, "VLGuiScannerMap", &map);
    return out;
}
