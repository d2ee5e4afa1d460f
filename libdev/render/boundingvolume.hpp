#pragma once

// The space a drawable occupies, for culling, picking and collision shapes: always an
// axis-aligned box and a sphere, and through the virtual interface up to three optional shapes
// (a plane box, a circle and a capsule). Meshes own a basic volume that they recompute from their
// geometry; the model loader gives entities a flexible one whose sphere and capsule a model file
// may fix.

#include "maths/alignedbox2d.hpp"
#include "maths/alignedbox3d.hpp"
#include "maths/circle2d.hpp"
#include "maths/sausage3d.hpp"
#include "maths/sphere3d.hpp"
#include "persistence/constructor.hpp"

#include <iosfwd>

class PerIstream;
class PerOstream;

class RenBoundingVolume
{
public:
    virtual ~RenBoundingVolume() = default;
    virtual RenBoundingVolume* clone() const = 0;

    virtual bool hasBox2d() const { return false; }
    virtual bool hasCircle2d() const { return false; }
    virtual bool hasSausage() const { return false; }
    virtual void setBox2d(const MexAlignedBox2d&) {}
    // A shared default shape unless the kind holds one.
    virtual const MexAlignedBox2d& box2d() const;
    virtual void setCircle2d(const MexCircle2d&) {}
    virtual const MexCircle2d& circle2d() const;
    virtual void setSausage(const MexSausage3d&) {}
    virtual const MexSausage3d& sausage() const;

    static const char* perClassName() { return "RenBoundingVolume"; }
    virtual const char* perMostDerivedClassName() const = 0;
    virtual const void* perMostDerivedAddress() const = 0;

    const MexAlignedBox3d& box() const { return box_; }
    // Takes the corners and the first flag; the second flag is left clear.
    void setBox(const MexAlignedBox3d& box);
    const MexSphere3d& sphere() const { return sphere_; }
    void setSphere(const MexSphere3d& sphere) { sphere_ = sphere; }
    bool hasBox() const { return true; }
    bool hasSphere() const { return true; }

    // The same optional shapes on both sides; the shapes' sizes are not compared.
    bool operator==(const RenBoundingVolume& other) const;
    bool operator!=(const RenBoundingVolume& other) const { return !(*this == other); }

    friend void perWrite(PerOstream& out, const RenBoundingVolume& volume);
    friend void perRead(PerIstream& in, RenBoundingVolume& volume);

    virtual void print(std::ostream& out) const;

protected:
    RenBoundingVolume() = default;
    RenBoundingVolume(const RenBoundingVolume&) = default;
    RenBoundingVolume& operator=(const RenBoundingVolume&) = default;

private:
    MexAlignedBox3d box_;
    MexSphere3d sphere_;
};

std::ostream& operator<<(std::ostream& out, const RenBoundingVolume& volume);

class RenBasicBoundingVolume : public RenBoundingVolume
{
public:
    using PerBase = RenBoundingVolume;

    // Zero box and sphere.
    RenBasicBoundingVolume() = default;
    explicit RenBasicBoundingVolume(PerConstructor) {}
    RenBasicBoundingVolume(const RenBasicBoundingVolume&) = default;
    ~RenBasicBoundingVolume() override = default;

    RenBoundingVolume* clone() const override { return new RenBasicBoundingVolume(*this); }

    static const char* perClassName() { return "RenBasicBoundingVolume"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const RenBasicBoundingVolume& volume);
    friend void perRead(PerIstream& in, RenBasicBoundingVolume& volume);

    void print(std::ostream& out) const override;
};

class RenFlexiBoundingVolume : public RenBoundingVolume
{
public:
    using PerBase = RenBoundingVolume;

    // With a zero capsule when withSausage is set.
    explicit RenFlexiBoundingVolume(bool withSausage);
    // No capsule until one is read.
    explicit RenFlexiBoundingVolume(PerConstructor) {}
    RenFlexiBoundingVolume(const RenFlexiBoundingVolume& other);
    RenFlexiBoundingVolume& operator=(const RenFlexiBoundingVolume&) = delete;
    ~RenFlexiBoundingVolume() override;

    RenBoundingVolume* clone() const override { return new RenFlexiBoundingVolume(*this); }

    bool hasSausage() const override { return pSausage_ != nullptr; }
    // Ignored while the capsule is fixed; a volume made without a capsule gets one.
    void setSausage(const MexSausage3d& sausage) override;
    const MexSausage3d& sausage() const override;

    void setSausageFixed(bool fixed) { sausageFixed_ = fixed; }
    bool sausageFixed() const { return sausageFixed_; }
    void setSphereFixed(bool fixed) { sphereFixed_ = fixed; }
    bool sphereFixed() const { return sphereFixed_; }

    static const char* perClassName() { return "RenFlexiBoundingVolume"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const RenFlexiBoundingVolume& volume);
    friend void perRead(PerIstream& in, RenFlexiBoundingVolume& volume);

    void print(std::ostream& out) const override;

private:
    MexSausage3d* pSausage_ = nullptr;
    bool sphereFixed_ = false;
    bool sausageFixed_ = false;
};
