#pragma once

// Flat textured polygons that always face the camera: sprites, glows, particles and markers.
// A rectangle is centred on the position; an adaptor is any outline of points given by the
// caller with its own triangle list. The polygon's local x runs along the camera's y axis, its
// local y along the camera's z axis.

#include "render/facingpolygon.hpp"
#include "render/material.hpp"

#include "containers/vector.hpp"
#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "persistence/constructor.hpp"

#include <cstdint>
#include <iosfwd>
#include <memory>

class PerIstream;
class PerOstream;
class RenTTFRectangle;

class RenTTFPolygon : public RenIFacingPolygon
{
public:
    using Indices = ctl_vector<std::uint16_t>;

    ~RenTTFPolygon() override;

    // One rotation for all polygons, rebuilt when the camera moves; the position goes through
    // the current world matrix, the rotation rows take the world scale's mean.
    void faceTransform(const RenCamera& camera, platform::gfx::Matrix& out) const override;
    virtual RenTTFPolygon* clone() const = 0;
    virtual float radius() const = 0;
    virtual bool isRectangle() const { return false; }
    virtual const RenTTFRectangle* asRectangle() const = 0;
    virtual RenTTFRectangle* asRectangle() = 0;

    static const char* perClassName() { return "RenTTFPolygon"; }
    virtual const char* perMostDerivedClassName() const { return perClassName(); }
    virtual const void* perMostDerivedAddress() const { return this; }
    virtual void print(std::ostream&) const {}

    const MexPoint3d& position() const { return position_; }
    void setPosition(const MexPoint3d& position);

    std::uint16_t nVertices() const;

    friend void perWrite(PerOstream& out, const RenTTFPolygon& polygon);
    friend void perRead(PerIstream& in, RenTTFPolygon& polygon);

protected:
    RenTTFPolygon(std::uint16_t nVertices, const Indices* pIndices);
    RenTTFPolygon(const RenTTFPolygon& other);

private:
    MexPoint3d position_;
};

std::ostream& operator<<(std::ostream& out, const RenTTFPolygon& polygon);

class RenTTFRectangle : public RenTTFPolygon
{
public:
    using PerBase = RenTTFPolygon;

    // 1 by 1, UVs (0, 1), (0, 0), (1, 0), (1, 1).
    RenTTFRectangle();
    explicit RenTTFRectangle(PerConstructor) : RenTTFRectangle() {}
    RenTTFRectangle(const RenTTFRectangle& other);
    ~RenTTFRectangle() override;

    float width() const { return width_; }
    float height() const { return height_; }
    void setWidth(float width);
    void setHeight(float height);
    // Width, height and position times the factor.
    void scale(double factor);

    void computeVertices(ctl_vector<RenIBasicVertex>& vertices) const override;
    RenTTFPolygon* clone() const override { return new RenTTFRectangle(*this); }
    // Half the larger side.
    float radius() const override;
    bool isRectangle() const override { return true; }
    const RenTTFRectangle* asRectangle() const override { return this; }
    RenTTFRectangle* asRectangle() override { return this; }

    static const char* perClassName() { return "RenTTFRectangle"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    void print(std::ostream& out) const override;

    friend void perWrite(PerOstream& out, const RenTTFRectangle& rectangle);
    friend void perRead(PerIstream& in, RenTTFRectangle& rectangle);

private:
    float width_ = 1.0f;
    float height_ = 1.0f;
};

class RenTTFAdaptor : public RenTTFPolygon
{
public:
    // The points are copied; the index list is shared and must outlive every polygon using it.
    RenTTFAdaptor(const MexPoint2d* points, std::uint16_t n, const Indices* pIndices);
    RenTTFAdaptor(const RenTTFAdaptor& other);
    ~RenTTFAdaptor() override;

    void computeVertices(ctl_vector<RenIBasicVertex>& vertices) const override;
    RenTTFPolygon* clone() const override { return new RenTTFAdaptor(*this); }
    // The largest distance of a point from (0, 0).
    float radius() const override;
    const RenTTFRectangle* asRectangle() const override { return nullptr; }
    RenTTFRectangle* asRectangle() override { return nullptr; }

    const char* perMostDerivedClassName() const override { return "RenTTFAdaptor"; }
    const void* perMostDerivedAddress() const override { return this; }
    void print(std::ostream& out) const override;

private:
    std::unique_ptr<MexPoint2d[]> points_;
    std::uint16_t nPoints_;
};
