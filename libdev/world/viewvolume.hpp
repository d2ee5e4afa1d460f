#pragma once
// W4dViewVolume: a camera's frustum (perspective) or box (orthographic) in camera space, used to
// cull entities, lights and portal apertures. Camera space looks along x; y and z are the image's
// lateral axes.

#include "maths/point3d.hpp"
#include "maths/vec3.hpp"

class W4dCamera;
class W4dEntity;

class W4dViewVolume
{
public:
    enum SphereResult
    {
        OUTSIDE = 0,
        CROSSING = 1,
        INSIDE = 2
    };
    // Planes of the polygon test: four sides, the front plane through the eye, the far plane.
    static constexpr int N_PLANES = 6;

    explicit W4dViewVolume(W4dCamera* pCamera) : pCamera_(pCamera) {}
    W4dViewVolume(const W4dViewVolume&) = delete;
    W4dViewVolume& operator=(const W4dViewVolume&) = delete;
    virtual ~W4dViewVolume();

    virtual SphereResult sphereTest(const MexPoint3d& centre, float radius) const = 0;
    // 0 outside, 1 possibly visible.
    virtual int boxTest(const MexPoint3d corners[8]) const = 0;
    // Inside every plane but the one ignored (-1 for none).
    bool pointTest(const MexPoint3d& point, int ignoredPlane) const;
    // The line display, a child of the camera; null until the display kind exists.
    virtual W4dEntity* buildDisplay(const char* textureName);
    // The four corners in camera space: true when one corner is inside every plane, or an edge
    // crosses into the volume; false when all lie outside one plane; undecided otherwise (the
    // edges of the volume must decide).
    enum Classification
    {
        SEEN,
        NOT_SEEN,
        UNDECIDED
    };
    Classification classifyPolygon(const MexPoint3d vertices[4]);
    // One of the volume's edges pierces the polygon last classified.
    bool edgesCrossPolygon() const;
    // Copies hither and yon from the camera and rebuilds the planes and corners.
    virtual void rebuild();

    // Entity test: 0 outside, 1 crossing (or possibly visible), 2 wholly inside.
    int entityTest(const W4dEntity& entity, bool precise) const;
    // The corners in world coordinates.
    bool seesPolygon(const MexPoint3d worldCorners[4]);

    bool displayOn() const { return displayOn_; }
    void displayOn(bool on) { displayOn_ = on; }
    float hither() const { return hither_; }
    float yon() const { return yon_; }
    W4dEntity* display() const { return pDisplay_; }

protected:
    virtual void rebuildPlanes() = 0;
    virtual float planeDistance(int plane, const MexPoint3d& p) const = 0;
    // Start, unit direction and length of the volume's eight edges.
    virtual void edge(int i, MexPoint3d* pStart, MexVec3* pDirection, float* pLength) const = 0;

    W4dCamera* pCamera_;
    bool displayOn_ = false;
    float hither_ = 1.0f;
    float yon_ = 500.0f;
    W4dEntity* pDisplay_ = nullptr;

private:
    MexPoint3d polygon_[4];
    float distances_[4][N_PLANES] = {};
    bool inside_[4][N_PLANES] = {};
};

class W4dPerspectiveViewVolume : public W4dViewVolume
{
public:
    explicit W4dPerspectiveViewVolume(W4dCamera* pCamera) : W4dViewVolume(pCamera) {}
    SphereResult sphereTest(const MexPoint3d& centre, float radius) const override;
    int boxTest(const MexPoint3d corners[8]) const override;

    const MexVec3& sideNormal(int i) const { return normals_[i]; }
    const MexPoint3d& farCorner(int i) const { return far_[i]; }
    const MexPoint3d& nearCorner(int i) const { return near_[i]; }

protected:
    void rebuildPlanes() override;
    float planeDistance(int plane, const MexPoint3d& p) const override;
    void edge(int i, MexPoint3d* pStart, MexVec3* pDirection, float* pLength) const override;

private:
    MexVec3 normals_[4];
    MexPoint3d near_[4];
    MexPoint3d far_[4];
    MexVec3 edges_[4];
    float edgeLength_ = 0.0f;
};

class W4dOrthographicViewVolume : public W4dViewVolume
{
public:
    explicit W4dOrthographicViewVolume(W4dCamera* pCamera) : W4dViewVolume(pCamera) {}
    SphereResult sphereTest(const MexPoint3d& centre, float radius) const override;
    // Always 1.
    int boxTest(const MexPoint3d corners[8]) const override;
    // Builds nothing.
    W4dEntity* buildDisplay(const char* textureName) override;

protected:
    void rebuildPlanes() override;
    float planeDistance(int plane, const MexPoint3d& p) const override;
    void edge(int i, MexPoint3d* pStart, MexVec3* pDirection, float* pLength) const override;

private:
    float halfWidth_ = 0.0f;
    float halfHeight_ = 0.0f;
};
