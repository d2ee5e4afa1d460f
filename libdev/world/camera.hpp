#pragma once
// W4dCamera: an entity of the tree that owns a renderer camera and a view volume. The scene keeps
// the renderer camera in step with the entity's global transform once per frame and refreshes the
// view volume only when the camera has moved.

#include "world/entity.hpp"

#include <cstdint>
#include <memory>

class MexQuad3d;
class RenCamera;
class RenPerspectiveCamera;
class RenOrthographicCamera;
struct RenRect;
class W4dSceneManager;
class W4dSimpleEnvironment;
class W4dViewVolume;

class W4dCamera : public W4dEntity
{
public:
    using PerBase = W4dEntity;

    // A camera read back: its entity part only, without renderer camera or view volume.
    explicit W4dCamera(PerConstructor);
    ~W4dCamera() override;

    // A camera is never hit by line tests.
    bool intersectsLine(const MexLine3d& line, float* pDistance, Accuracy accuracy) const override;
    static const char* perClassName() { return "W4dCamera"; }
    // Every kind is stored as its camera part.
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return static_cast<const W4dCamera*>(this); }
    void debugPrint(std::ostream& out) const override;
    // A new camera of the same kind under the same parent; null for a camera read back.
    virtual W4dCamera* clone() const;
    friend void perWrite(PerOstream&, const W4dCamera&);
    friend void perRead(PerIstream&, W4dCamera&);

    void hitherClipDistance(double d);
    double hitherClipDistance() const;
    // The far distance and the renderer camera's far clip distance.
    void yonClipDistance(double d);
    double yonClipDistance() const;
    // The requested far distance, which the fog may shorten for a frame.
    double farDistance() const { return farDistance_; }

    RenCamera& pRenCamera() const { return *pRenCamera_; }
    W4dViewVolume& viewVolume() const { return *pViewVolume_; }
    bool isPerspective() const { return perspective_; }

    // The renderer camera's aspect follows the rectangle.
    void setViewport(const RenRect& rectangle);
    // Copies the global transform into the renderer camera; refreshes the volume when moved.
    void update();
    void recordStamp();
    bool hasMoved() const;
    // The far clip distance for this frame: min(far distance, 1.5 x fog end) with fog on.
    void applyEnvironment(const W4dSimpleEnvironment* pEnvironment);
    // The aperture in world coordinates.
    bool seesPolygon(const MexQuad3d& quad);

protected:
    W4dCamera(W4dEntity* pParent, const MexTransform3d& localTransform, RenCamera* pRenCamera, bool perspective);
    // Under the source's parent with its local transform, far distance and renderer settings.
    explicit W4dCamera(const W4dCamera& source);
    void printFrame(std::ostream& out, const char* className) const;

    std::uint64_t stampSeen_;
    std::unique_ptr<RenCamera> pRenCamera_;
    std::unique_ptr<W4dViewVolume> pViewVolume_;
    double farDistance_ = 500.0;
    bool perspective_ = true;
};

class W4dPerspectiveCamera : public W4dCamera
{
public:
    // The scene manager is accepted and not kept.
    W4dPerspectiveCamera(W4dSceneManager* pManager, W4dEntity* pParent, const MexTransform3d& localTransform);

    static const char* className() { return "W4dPerspectiveCamera"; }
    void debugPrint(std::ostream& out) const override;
    W4dCamera* clone() const override;

    // Radians, stored as a float.
    void verticalFieldOfView(double angle);
    double verticalFieldOfView() const;
    double horizontalFieldOfView() const;
    RenPerspectiveCamera& perspectiveCamera() const;

private:
    W4dPerspectiveCamera(const W4dPerspectiveCamera& source);
};

class W4dOrthographicCamera : public W4dCamera
{
public:
    W4dOrthographicCamera(W4dSceneManager* pManager, W4dEntity* pParent, const MexTransform3d& localTransform);

    static const char* className() { return "W4dOrthographicCamera"; }
    void debugPrint(std::ostream& out) const override;
    W4dCamera* clone() const override;

    void viewHeight(double height);
    RenOrthographicCamera& orthographicCamera() const;

private:
    W4dOrthographicCamera(const W4dOrthographicCamera& source);
};
