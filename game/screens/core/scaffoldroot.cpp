/*
 * Builds the small 3D world in which a dialog is drawn and converts between dialog coordinates and
 * that world. The implementation's constructor loads textures and models, then makes the root,
 * scene, environment, domain and orthographic camera. Dialog x runs along the domain's y, dialog y
 * along its z and depth along its x, and the conversion methods rest on that mapping. show and
 * hide add and remove the scene, while the texture groups stay locked until releaseTextureGroups
 * or the destructor lets them go.
 */
#include "game/screens/core/scaffoldroot.hpp"

#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/guimanager.hpp"
#include "game/screens/core/impl/guimanagerimpl.hpp"
#include "game/screens/core/impl/scaffoldrootimpl.hpp"

#include "game/logic/actors/modelsetfile.hpp"

#include "base/debugprint.hpp"
#include "maths/alignedbox2d.hpp"
#include "maths/coordsystem.hpp"
#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "maths/transform2d.hpp"
#include "maths/transform3d.hpp"
#include "maths/vec2.hpp"
#include "maths/vec3.hpp"
#include "render/colour.hpp"
#include "render/scale.hpp"
#include "render/texmanager.hpp"
#include "render/texturegroups.hpp"
#include "render/texturesetmanager.hpp"
#include "render/viewportstate.hpp"
#include "utility/textutilities.hpp"
#include "world/camera.hpp"
#include "world/domain.hpp"
#include "world/entityrepository.hpp"
#include "world/manager.hpp"
#include "world/root.hpp"
#include "world/scene.hpp"
#include "world/scenemanager.hpp"
#include "world/simpleenvironment.hpp"

#include <algorithm>
#include <ostream>

namespace
{
constexpr std::int32_t SCAFFOLD_ROOT_ID = 511;

// The domain's place under the scene root, and the camera's turn within the domain back to the
// scene's frame. The renderer draws the scene's -y on the right of the screen in the left-handed
// convention and +y in the right-handed one; dialog x, which is the domain's y, must grow to the
// right, so in the left-handed convention the domain is the scene's mirror image in y. The camera
// mirrors back, so that its frame is the one the renderer projects through.
MexTransform3d dialogPlaneInScene()
{
    const float y = MexCoordSystem::instance().isRightHanded() ? 1.0f : -1.0f;
    return MexTransform3d(MexVec3(1, 0, 0), MexVec3(0, y, 0), MexVec3(0, 0, 1), MexPoint3d(0, 0, 0));
}

W4dSceneManager* sceneManager()
{
    return W4dManager::instance().sceneManager();
}
} // namespace

// shown_ starts true because the constructor adds the scene itself; the destructor's hide relies
// on that to take it out again.
VLGuiScaffoldRootImpl::VLGuiScaffoldRootImpl(const VLGuiDialogData& dialog)
    : shown_(true), hither_(dialog.cameraHitherClip()), yon_(dialog.cameraYonClip()),
      textureGroups_(dialog.textureGroups()), modelFiles_(dialog.modelFiles())
{
    loadTextureGroups();
    loadModelFiles();

    pRoot_ = std::make_unique<W4dRoot>(SCAFFOLD_ROOT_ID);
    pScene_ = std::make_unique<W4dScene>(pRoot_.get());
    // The current count as index appends the scene: with three scenes present it gets index 3.
    if (W4dSceneManager* pScenes = sceneManager())
        pScenes->addScene(pScenes->scenes().size(), pScene_.get());

    W4dSimpleEnvironment* pEnvironment = nullptr;
    if (dialog.hasEnvironmentFile() &&
        readSimpleEnvironment(dialog.environmentFile().c_str(), &pEnvironment, pScene_.get()))
        pEnvironment_.reset(pEnvironment);
    else
    {
        // Reached both when the dialog names no environment file and when reading it fails. The
        // white background is set on the scene manager, not on this scene.
        utlReportInformation("Unable to create simple lit environment for dialog scaffold -- continuing with defaults\n");
        if (W4dSceneManager* pScenes = sceneManager())
            pScenes->backgroundColour(RenColour(1.0f, 1.0f, 1.0f, 1.0f));
    }

    const MexAlignedBox2d& viewport = dialog.viewportRect();
    const float x0 = viewport.xMin(), y0 = viewport.yMin(), x1 = viewport.xMax(), y1 = viewport.yMax();
    // The window's y runs against the dialog's, so y0 to y1 becomes -y1 to -y0 and starts at -y1.
    // A viewport of x 0 to 1 and y 0 to 0.75 gives (0, -0.75, 1, 0.75).
    pScene_->viewportState().setViewWindow(x0, -y1, x1 - x0, y1 - y0);

    const MexTransform3d mirror = dialogPlaneInScene();
    pDomain_ = new W4dDomain(pRoot_.get(), mirror);

    const float depth = dialog.cameraDepth();
    // The mirror is its own inverse (-1 times -1 is 1), so using it again within the domain brings
    // the camera back to the scene's axes.
    MexTransform3d placement = mirror;
    // The camera stands at the centre of the viewport: (depth, 0.5, 0.375) for x 0 to 1 and y 0 to
    // 0.75.
    placement.setPosition(MexPoint3d(depth, (x0 + x1) / 2.0f, (y0 + y1) / 2.0f));
    pCamera_ = new W4dOrthographicCamera(sceneManager(), pDomain_, placement);
    pCamera_->viewHeight((y1 - y0) / 2.0);
    // The dialog gives clip planes as depths, the camera wants distances from itself: with the
    // camera at -10, planes at 1 and 20 become 11 and 30.
    pCamera_->hitherClipDistance(hither_ - depth);
    pCamera_->yonClipDistance(yon_ - depth);
    pScene_->camera(pCamera_);
}

VLGuiScaffoldRootImpl::~VLGuiScaffoldRootImpl()
{
    // The scene must leave the scene manager before it is deleted, or the manager would keep a
    // dangling pointer.
    hide();
    releaseTextureGroups();
    // The scene was built on the root and the environment read for the scene, so the root goes
    // last.
    pScene_.reset();
    pEnvironment_.reset();
    pRoot_.reset();
}

void VLGuiScaffoldRootImpl::show()
{
    // Keeps the scene from being added twice.
    if (shown_)
        return;
    // The groups may have been released while the dialog was hidden; if they are still locked this
    // returns at once.
    loadTextureGroups();
    loadModelFiles();
    if (W4dSceneManager* pScenes = sceneManager())
        pScenes->addScene(pScenes->scenes().size(), pScene_.get());
    shown_ = true;
}

void VLGuiScaffoldRootImpl::hide()
{
    if (!shown_)
        return;
    // The texture groups stay locked, so a hidden dialog can come back without loading them again.
    if (W4dSceneManager* pScenes = sceneManager())
        pScenes->removeScene(pScene_.get());
    shown_ = false;
}

void VLGuiScaffoldRootImpl::loadTextureGroups()
{
    RenTextureGroups* pGroups = VLGuiManager::instance().impl().textureGroups;
    // Without texture groups the flag stays false, so a later show tries again.
    if (textureGroupsLoaded_ || !pGroups)
        return;
    RenTextureSetManager& sets = RenTexManager::instance().textureSetManager();
    for (const string& name : textureGroups_)
    {
        if (!pGroups->contains(name))
            continue;
        // A set is defined before it is loaded and loaded before it is locked; the tests skip
        // steps already done for another dialog.
        if (!sets.isDefined(name))
            pGroups->defineGroup(name);
        if (!sets.isLoaded(name))
            sets.loadSet(name);
        sets.setLocked(name, true);
    }
    // Only after the whole loop, when this dialog's sets are locked and cannot be dropped as
    // unused.
    sets.releaseUnused();
    textureGroupsLoaded_ = true;
}

void VLGuiScaffoldRootImpl::releaseTextureGroups()
{
    RenTextureGroups* pGroups = VLGuiManager::instance().impl().textureGroups;
    if (!textureGroupsLoaded_ || !pGroups)
        return;
    RenTextureSetManager& sets = RenTexManager::instance().textureSetManager();
    // This unlocks the sets but unloads nothing; a later releaseUnused, such as the one in
    // loadTextureGroups, may drop them.
    for (const string& name : textureGroups_)
        if (pGroups->contains(name))
            sets.setLocked(name, false);
    textureGroupsLoaded_ = false;
}

void VLGuiScaffoldRootImpl::loadModelFiles()
{
    W4dEntityRepository& repository = W4dEntityRepository::instance();
    for (const SysPathName& path : modelFiles_)
    {
        SysPathName modelSet;
        modelSetFileName(&modelSet, path);
        // A model set already in the repository is not read twice, and one without a file is
        // passed over silently.
        if (!repository.isFileLoaded(modelSet) && modelSet.existsAsFile())
            repository.load(modelSet, true);
    }
}

VLGuiScaffoldRoot::VLGuiScaffoldRoot(const VLGuiDialogData& dialog)
    : pImpl_(std::make_unique<VLGuiScaffoldRootImpl>(dialog))
{
}

VLGuiScaffoldRoot::~VLGuiScaffoldRoot() = default;

W4dEntity* VLGuiScaffoldRoot::rootEntity() const
{
    // The domain and not the W4dRoot, so that items hang in the mirrored dialog plane.
    return pImpl_->pDomain_;
}

W4dScene* VLGuiScaffoldRoot::scene() const
{
    return pImpl_->pScene_.get();
}

MexTransform3d VLGuiScaffoldRoot::itemTransform(const MexTransform2d& position, float depth) const
{
    // The plane's transform (x along the depth, y (0, c, s), z (0, -s, c)) after a half turn
    // about its z axis, so that the item faces the camera.
    MexVec2 xAxis;
    position.xBasis(xAxis);
    const float c = xAxis.x(), s = xAxis.y();
    const MexPoint2d at = position.position();
    // Without rotation c is 1 and s is 0, giving the axes (-1, 0, 0), (0, -1, 0) and (0, 0, 1); a
    // quarter turn gives (-1, 0, 0), (0, 0, -1) and (0, -1, 0).
    return MexTransform3d(MexVec3(-1, 0, 0), MexVec3(0, -c, -s), MexVec3(0, -s, c), MexPoint3d(depth, at.x(), at.y()));
}

RenScale VLGuiScaffoldRoot::itemScale(const MexVec3& scale) const
{
    RenScale result;
    // The axes shift as they do for positions: a dialog scale of (2, 3, 1) becomes x 1, y 2, z 3.
    // The flags are recomputed once the three values are in.
    result.x(scale.z());
    result.y(scale.x());
    result.z(scale.y());
    result.recomputeFlags();
    return result;
}

MexPoint2d VLGuiScaffoldRoot::scaffoldPoint(const MexPoint3d& point) const
{
    return MexPoint2d(point.y(), point.z());
}

float VLGuiScaffoldRoot::depthOf(const MexPoint3d& point) const
{
    return point.x();
}

float VLGuiScaffoldRoot::normalisedDepth(float depth) const
{
    const float range = pImpl_->yon_ - pImpl_->hither_;
    // Written as a negation so that a NaN range gives 0 as well as an empty or reversed one, and
    // the division never sees 0. With hither 10 and yon 110, depth 35 gives 0.25 and depth 200
    // gives 1.
    if (!(range > 0.0f))
        return 0.0f;
    return std::clamp((depth - pImpl_->hither_) / range, 0.0f, 1.0f);
}

MexTransform2d VLGuiScaffoldRoot::reflectedTransform(const MexTransform2d& transform) const
{
    MexTransform2d reflection;
    reflection.setReflection(MexVec2(1, 0));
    MexTransform2d result;
    mexMultiply(reflection, transform, result);
    return result;
}

MexPoint2d VLGuiScaffoldRoot::screenToScaffold(const MexPoint2d& screen) const
{
    MexPoint3d point;
    // The projected point is in the camera's frame, and the camera's local transform takes it into
    // the domain. The view is orthographic, so the depth of 0.0 does not affect the dialog x and y
    // that are returned.
    pImpl_->pScene_->projectThroughCamera(point, screen, 0.0);
    pImpl_->pCamera_->localTransform().transform(point);
    return scaffoldPoint(point);
}

void VLGuiScaffoldRoot::show()
{
    pImpl_->show();
}

void VLGuiScaffoldRoot::hide()
{
    pImpl_->hide();
}

bool VLGuiScaffoldRoot::isShown() const
{
    return pImpl_->shown_;
}

void VLGuiScaffoldRoot::releaseTextureGroups()
{
    pImpl_->releaseTextureGroups();
}

std::ostream& operator<<(std::ostream& out, const VLGuiScaffoldRoot& root)
{
    const VLGuiScaffoldRootImpl& impl = *root.pImpl_;
    baseWriteDebugStart(out, "VLGuiScaffoldRoot", &root);
    out << "shown " << impl.shown_ << " hither " << impl.hither_ << " yon " << impl.yon_ << " groups locked "
        << impl.textureGroupsLoaded_ << " (" << impl.textureGroups_.size() << ") model files "
        << impl.modelFiles_.size() << std::endl;
    baseWriteDebugEnd(out, "VLGuiScaffoldRoot", &root);
    return out;
}
