/*
 * Implements cameras as scene entities that pair a render camera with a view volume. The
 * constructor flag selects the volume, and the concrete classes supply a render camera of the
 * matching kind. update() passes the global transform to the render camera and rebuilds the volume
 * if the transform's stamp differs from the recorded one; recordStamp() then marks that position
 * as seen. The configured far distance is kept apart from the render camera's, which fog may
 * shorten.
 */
#include "world/camera.hpp"

#include "maths/quad3d.hpp"
#include "maths/radians.hpp"
#include "maths/transform3d.hpp"
#include "render/camera.hpp"
#include "world/impl/printframe.hpp"
#include "world/simpleenvironment.hpp"
#include "world/viewvolume.hpp"

#include <algorithm>

W4dCamera::W4dCamera(W4dEntity* pParent, const MexTransform3d& localTransform, RenCamera* pRenCamera,
                     bool perspective)
    : W4dEntity(pParent, localTransform),
      stampSeen_(MexTransform3d().stamp()),
      pRenCamera_(pRenCamera),
      perspective_(perspective)
{
    if (perspective)
        pViewVolume_ = std::make_unique<W4dPerspectiveViewVolume>(this);
    else
        pViewVolume_ = std::make_unique<W4dOrthographicViewVolume>(this);
}

// Delegating gives the copy its own cloned render camera and a new view volume tied to itself. It
// shares the source's parent.
W4dCamera::W4dCamera(const W4dCamera& source)
    : W4dCamera(source.pParent(), source.localTransform(), source.pRenCamera_->clone(), source.perspective_)
{
    // Copied separately because the cloned render camera may hold a far distance shortened by fog.
    farDistance_ = source.farDistance_;
}

W4dCamera::W4dCamera(PerConstructor) : W4dEntity(PerConstructor{}), stampSeen_(MexTransform3d().stamp())
{
}

W4dCamera::~W4dCamera() = default;

W4dCamera* W4dCamera::clone() const
{
    // The base class has no copy to offer; the perspective and orthographic classes override this
    // with real ones.
    return nullptr;
}

bool W4dCamera::intersectsLine(const MexLine3d&, float*, Accuracy) const
{
    // A line never hits a camera, and the float argument is left untouched.
    return false;
}

void W4dCamera::printFrame(std::ostream& out, const char* className) const
{
    w4dimpl::printStart(out, className, this);
    w4dimpl::printEnd(out, className, this);
}

void W4dCamera::debugPrint(std::ostream& out) const
{
    printFrame(out, "W4dCamera");
}

void W4dCamera::hitherClipDistance(double d)
{
    pRenCamera_->setNear(d);
}

double W4dCamera::hitherClipDistance() const
{
    return pRenCamera_->nearDistance();
}

void W4dCamera::yonClipDistance(double d)
{
    // Kept here as the configured limit, so that applyEnvironment() can start from it again after
    // fog has changed the render camera's value.
    farDistance_ = d;
    pRenCamera_->setFar(d);
}

double W4dCamera::yonClipDistance() const
{
    // The distance in effect now, which can be less than the one set while fog is on.
    return pRenCamera_->farDistance();
}

void W4dCamera::setViewport(const RenRect& rectangle)
{
    pRenCamera_->setAspectFrom(rectangle);
}

void W4dCamera::update()
{
    const MexTransform3d& global = globalTransform();
    pRenCamera_->transform(global);
    // The stamp is compared but not recorded here, so each update rebuilds until recordStamp() is
    // called.
    if (global.stamp() != stampSeen_)
        pViewVolume_->rebuild();
}

void W4dCamera::recordStamp()
{
    // Call this after update(). Recording a new stamp first would make update() see no change and
    // leave the volume at its old position.
    stampSeen_ = globalTransform().stamp();
}

bool W4dCamera::hasMoved() const
{
    return globalTransform().stamp() != stampSeen_;
}

void W4dCamera::applyEnvironment(const W4dSimpleEnvironment* pEnvironment)
{
    // Starting from the configured distance makes the result independent of earlier fog. With 1000
    // configured, a fog end of 200 gives 300, and a fog end of 800 gives 1200, which is held at
    // 1000. A null environment counts as no fog.
    double far = farDistance_;
    if (pEnvironment && pEnvironment->fogOn())
        far = std::min(far, 1.5 * double(pEnvironment->fogEnd()));
    pRenCamera_->setFar(far);
}

bool W4dCamera::seesPolygon(const MexQuad3d& quad)
{
    MexPoint3d corners[4];
    for (int i = 0; i < 4; ++i)
        corners[i] = quad.vertex(i);
    return pViewVolume_->seesPolygon(corners);
}

// Perspective

W4dPerspectiveCamera::W4dPerspectiveCamera(W4dSceneManager*, W4dEntity* pParent, const MexTransform3d& localTransform)
    : W4dCamera(pParent, localTransform, new RenPerspectiveCamera(), true)
{
}

W4dPerspectiveCamera::W4dPerspectiveCamera(const W4dPerspectiveCamera& source) : W4dCamera(source)
{
}

void W4dPerspectiveCamera::debugPrint(std::ostream& out) const
{
    printFrame(out, className());
}

W4dCamera* W4dPerspectiveCamera::clone() const
{
    return new W4dPerspectiveCamera(*this);
}

RenPerspectiveCamera& W4dPerspectiveCamera::perspectiveCamera() const
{
    // The cast is unchecked and relies on the constructor having passed a RenPerspectiveCamera.
    return static_cast<RenPerspectiveCamera&>(*pRenCamera_);
}

void W4dPerspectiveCamera::verticalFieldOfView(double angle)
{
    RenPerspectiveCamera& camera = perspectiveCamera();
    // The angle is in radians and narrowed to float, so the getter may return a slightly different
    // value from the one set.
    camera.setVerticalFieldOfView(MexRadians(float(angle)));
}

double W4dPerspectiveCamera::verticalFieldOfView() const
{
    return perspectiveCamera().verticalFieldOfView().asScalar();
}

double W4dPerspectiveCamera::horizontalFieldOfView() const
{
    return perspectiveCamera().horizontalFieldOfView().asScalar();
}

// Orthographic

W4dOrthographicCamera::W4dOrthographicCamera(W4dSceneManager*, W4dEntity* pParent,
                                             const MexTransform3d& localTransform)
    : W4dCamera(pParent, localTransform, new RenOrthographicCamera(), false)
{
}

W4dOrthographicCamera::W4dOrthographicCamera(const W4dOrthographicCamera& source) : W4dCamera(source)
{
}

void W4dOrthographicCamera::debugPrint(std::ostream& out) const
{
    printFrame(out, className());
}

W4dCamera* W4dOrthographicCamera::clone() const
{
    return new W4dOrthographicCamera(*this);
}

RenOrthographicCamera& W4dOrthographicCamera::orthographicCamera() const
{
    // Unchecked as well: it holds because the constructor creates a RenOrthographicCamera.
    return static_cast<RenOrthographicCamera&>(*pRenCamera_);
}

void W4dOrthographicCamera::viewHeight(double height)
{
    orthographicCamera().setViewHeight(height);
}
