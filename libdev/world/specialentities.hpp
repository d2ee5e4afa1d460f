#pragma once
// Entities with a narrow job: W4dCustom (meshes built in code), its circle and polygon displays,
// W4dClipper (draws its subtree inside a screen rectangle, answers line tests against a
// camera-facing rectangle), the plain W4dGeneric and W4dGenericComposite, and the sprite kinds
// that exist in stored files.

#include "containers/countedptr.hpp"
#include "containers/pvector.hpp"
#include "maths/transform3d.hpp"
#include "render/colour.hpp"
#include "world/entity.hpp"

#include <cstdint>
#include <memory>

class MexPolygon2d;
class RenClipRectangle;
class RenDevice;
class RenMesh;
class W4dMeshLODTable;
class W4dScene;

class W4dCustom : public W4dEntity
{
public:
    using PerBase = W4dEntity;
    // Level 0 shows a new empty mesh up to the switch distance.
    W4dCustom(W4dEntity* pParent, const MexTransform3d& localTransform, bool notSolid, float switchDistance);
    // Shares the source's meshes.
    W4dCustom(const W4dCustom& source, W4dEntity* pParent, const MexTransform3d& localTransform);
    explicit W4dCustom(PerConstructor);
    ~W4dCustom() override;

    static const char* perClassName() { return "W4dCustom"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }

    // The mesh of an existing level, for the caller to fill.
    RenMesh& mesh(std::uint32_t index);
    // Replaces the level's mesh with a new empty one shown up to the distance.
    RenMesh& mesh(std::uint32_t index, float switchDistance);
    std::size_t nMeshes() const { return meshes_.size(); }

    friend void perWrite(PerOstream&, const W4dCustom&);
    friend void perRead(PerIstream&, W4dCustom&);

private:
    ctl_pvector<RenMesh> meshes_;
    W4dMeshLODTable* pLODTable_ = nullptr;
};

// A closed ten-sided cylinder standing on the base centre, in one material of the colour.
W4dCustom* w4dMakeCircleDisplay(W4dEntity* pParent, const MexPoint3d& baseCentre, float height, float radius,
                                const RenColour& colour);
// The polygon extruded from the lower to the upper z, with walls and caps.
W4dCustom* w4dMakePolygonDisplay(W4dEntity* pParent, const MexPolygon2d& polygon, float lowerZ, float upperZ,
                                 const RenColour& colour);

class W4dClipper : public W4dEntity
{
public:
    using PerBase = W4dEntity;
    // Faces the current camera of the scene.
    W4dClipper(W4dEntity* pParent, const MexTransform3d& localTransform, W4dScene* pScene);
    explicit W4dClipper(PerConstructor);
    ~W4dClipper() override;

    // A hit when the line crosses the camera-facing rectangle of the clip width and height.
    bool intersectsLine(const MexLine3d& line, float* pDistance, Accuracy accuracy) const override;
    static const char* perClassName() { return "W4dClipper"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }

    float clipValue0() const;
    void clipValue0(float width);
    float clipValue1() const;
    void clipValue1(float height);

    // Pushes the clipper's screen rectangle on the device's viewport stack; nothing for a clipper
    // without a scene (one read from a file).
    void beginClip(RenDevice* pDevice);
    void endClip();

    friend void perWrite(PerOstream&, const W4dClipper&);
    friend void perRead(PerIstream&, W4dClipper&);

private:
    struct ClipData;
    void refreshFacing() const;

    std::unique_ptr<ClipData> pData_;
};

class W4dGeneric : public W4dEntity
{
public:
    using PerBase = W4dEntity;
    W4dGeneric(W4dEntity* pParent, const MexTransform3d& localTransform, W4dEntity* pLink = nullptr);
    W4dGeneric(const W4dGeneric& source, W4dEntity* pParent, const MexTransform3d& localTransform);
    explicit W4dGeneric(PerConstructor constructor) : W4dEntity(constructor) {}
    static const char* perClassName() { return "W4dGeneric"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    W4dEntity* linkEntity() const { return pLink_; }
    friend void perWrite(PerOstream&, const W4dGeneric&);
    friend void perRead(PerIstream&, W4dGeneric&);

private:
    W4dEntity* pLink_ = nullptr;
};

class W4dGenericComposite : public W4dEntity
{
public:
    using PerBase = W4dEntity;
    explicit W4dGenericComposite(PerConstructor constructor) : W4dEntity(constructor) {}
    static const char* perClassName() { return "W4dGenericComposite"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream&, const W4dGenericComposite&);
    friend void perRead(PerIstream&, W4dGenericComposite&);
};

class W4dSpinSprite : public W4dEntity
{
public:
    using PerBase = W4dEntity;
    explicit W4dSpinSprite(PerConstructor constructor) : W4dEntity(constructor) {}
    static const char* perClassName() { return "W4dSpinSprite"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream&, const W4dSpinSprite&);
    friend void perRead(PerIstream&, W4dSpinSprite&);
};

class W4dSprite3d : public W4dEntity
{
public:
    using PerBase = W4dEntity;
    explicit W4dSprite3d(PerConstructor constructor) : W4dEntity(constructor) {}
    bool intersectsLine(const MexLine3d& line, float* pDistance, Accuracy accuracy) const override;
    static const char* perClassName() { return "W4dSprite3d"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream&, const W4dSprite3d&);
    friend void perRead(PerIstream&, W4dSprite3d&);

private:
    std::uint32_t noPick_ = 0;
    std::uint32_t value_ = 0;
    bool flag_ = false;
};
