/*
 * Turns an emitter's live particles into polygons of its mesh, either squares or quads laid along
 * the motion. makeParticle adds one hidden polygon and stores its index in the new particle, which
 * ties the two together. Both render paths settle a detail level and end in draw, which runs
 * emissionStep, walks the live list updating or hiding each polygon, and draws the mesh if
 * something is visible. A particle hidden on the way is also marked dead.
 */
#include "world/particleemitters.hpp"

#include "persistence/persistence.hpp"
#include "render/material.hpp"
#include "render/mesh.hpp"
#include "render/spintfpolygon.hpp"
#include "render/ttfpolygon.hpp"
#include "world/entity.hpp"
#include "world/impl/particleemitterimpl.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace
{
// Thins by polygon index, so the choice does not flicker from frame to frame: level 10 keeps
// remainders 0 to 19 and level 30 keeps none. The subtraction is unsigned, so this holds for
// levels 0 to 30.
bool isShownAt(const W4dParticle& particle, std::uint32_t level)
{
    return particle.alive && particle.polygonIndex % 30 < 30 - level;
}

// The tolerance is per axis; a step too small to give a dependable direction counts as no
// movement.
bool nearlySame(const MexPoint3d& a, const MexPoint3d& b)
{
    return std::fabs(a.x() - b.x()) < 0.0001f && std::fabs(a.y() - b.y()) < 0.0001f &&
           std::fabs(a.z() - b.z()) < 0.0001f;
}
} // namespace

// Screen-facing squares

W4dTTFEmitter::W4dTTFEmitter(PerConstructor constructor) : W4dPhysicalParticleEmitter(constructor)
{
}

W4dTTFEmitter::W4dTTFEmitter(const W4dTTFEmitter& source) : W4dPhysicalParticleEmitter(source)
{
}

W4dTTFEmitter::~W4dTTFEmitter() = default;

W4dPhysicalObject* W4dTTFEmitter::clone(W4dEntity*) const
{
    // The copy constructor is private, so callers copy through here, and finishClone completes the
    // new object before it is handed out. The owner argument is not used.
    W4dTTFEmitter* pCopy = new W4dTTFEmitter(*this);
    pCopy->finishClone();
    return pCopy;
}

W4dParticle* W4dTTFEmitter::makeParticle(const RenMaterial& material, float width, float length)
{
    W4dParticle* pParticle = new W4dParticle();
    pParticle->width = width;
    pParticle->length = length;
    RenTTFRectangle rectangle;
    rectangle.setWidth(width);
    // Width serves for both sides; length is only kept in the particle and does not affect the
    // square.
    rectangle.setHeight(width);
    rectangle.setMaterial(material);
    rectangle.setVisible(false);
    RenMesh& particleMesh = mesh();
    particleMesh.addTTF(rectangle);
    // The rectangle was just added at the end, so its index is the count less one: the fifth gets
    // 4. Sixteen bits hold indices up to 65535.
    pParticle->polygonIndex = static_cast<std::uint16_t>(particleMesh.nTTFs() - 1);
    return pParticle;
}

void W4dTTFEmitter::render(const W4dCamera& camera, float squaredDistance, W4dEntity& entity)
{
    std::uint32_t level = 0;
    levelForDistance(squaredDistance, level);
    draw(levelFor(camera, level), entity);
}

void W4dTTFEmitter::renderAtLevel(const W4dCamera& camera, std::uint32_t level, W4dEntity& entity)
{
    draw(levelFor(camera, level), entity);
}

void W4dTTFEmitter::draw(std::uint32_t level, W4dEntity& entity)
{
    emissionStep(entity.globalTransform());
    RenMesh& particleMesh = mesh();
    const bool grows = impl().hasGrowth_;
    bool shown = false;
    for (W4dParticle* pParticle = impl().liveParticles_.pFirst; pParticle; pParticle = pParticle->pNext)
    {
        W4dParticle& particle = *pParticle;
        MexPoint3d where;
        position(particle, where);
        RenTTFRectangle& rectangle = *particleMesh.ttf(particle.polygonIndex).asRectangle();
        if (!isShownAt(particle, level))
        {
            rectangle.setVisible(false);
            // Only the flag changes; the particle stays in the list, so the walk can go on through
            // pNext.
            particle.alive = false;
            continue;
        }
        float side = particle.width;
        // The floor applies before the particle's own scale: width 2 at growth 0.001 becomes 0.01,
        // and scale 3 then makes it 0.03.
        if (grows)
            side = std::max(side * growth(particle.lifePercent), 0.01f);
        side *= particle.scale;
        rectangle.setWidth(side);
        rectangle.setHeight(side);
        rectangle.setPosition(where);
        rectangle.setMaterial(rampMaterialFor(particle.lifePercent));
        rectangle.setVisible(true);
        shown = true;
    }
    if (shown)
        drawMesh();
}

// The class has no fields of its own, so the base part is the whole record. perRead mirrors this,
// and the two must change together.
void perWrite(PerOstream& out, const W4dTTFEmitter& emitter)
{
    out << static_cast<const W4dPhysicalParticleEmitter&>(emitter);
}

void perRead(PerIstream& in, W4dTTFEmitter& emitter)
{
    in >> static_cast<W4dPhysicalParticleEmitter&>(emitter);
}

// Spinning polygons

W4dSTFEmitter::W4dSTFEmitter(PerConstructor constructor) : W4dPhysicalParticleEmitter(constructor)
{
}

W4dSTFEmitter::W4dSTFEmitter(const W4dSTFEmitter& source) : W4dPhysicalParticleEmitter(source)
{
}

W4dSTFEmitter::~W4dSTFEmitter() = default;

W4dPhysicalObject* W4dSTFEmitter::clone(W4dEntity*) const
{
    W4dSTFEmitter* pCopy = new W4dSTFEmitter(*this);
    pCopy->finishClone();
    return pCopy;
}

W4dParticle* W4dSTFEmitter::makeParticle(const RenMaterial& material, float width, float length)
{
    W4dParticle* pParticle = new W4dParticle();
    pParticle->width = width;
    pParticle->length = length;
    // Half extents centre the quad on the origin, length along x and width along y: length 4 and
    // width 2 give (-2, -1), (-2, 1), (2, 1), (2, -1). draw writes its corners in the same order,
    // which keeps them matched to the texture corners.
    const float l = length * 0.5f;
    const float w = width * 0.5f;
    RenSpinTFPolygon::Points points;
    points.reserve(4);
    points.push_back(MexPoint2d(-l, -w));
    points.push_back(MexPoint2d(-l, w));
    points.push_back(MexPoint2d(l, w));
    points.push_back(MexPoint2d(l, -w));
    static const RenSpinTFPolygon::Points uvs = []
    {
        RenSpinTFPolygon::Points corners;
        corners.reserve(4);
        corners.push_back(MexPoint2d(0, 0));
        corners.push_back(MexPoint2d(0, 1));
        corners.push_back(MexPoint2d(1, 1));
        corners.push_back(MexPoint2d(1, 0));
        return corners;
    }();
    // Made in place in the mesh rather than copied there.
    auto pPolygon = std::make_unique<RenSpinTFPolygon>(points, uvs, material, SpinAxis());
    pPolygon->setVisible(false);
    RenMesh& particleMesh = mesh();
    particleMesh.addSTF(std::move(pPolygon));
    pParticle->polygonIndex = static_cast<std::uint16_t>(particleMesh.nSTFs() - 1);
    // Makes the first draw measure movement from the start position.
    pParticle->hasLastDrawnPosition = false;
    return pParticle;
}

void W4dSTFEmitter::render(const W4dCamera& camera, float squaredDistance, W4dEntity& entity)
{
    std::uint32_t level = 0;
    levelForDistance(squaredDistance, level);
    draw(levelFor(camera, level), entity);
}

void W4dSTFEmitter::renderAtLevel(const W4dCamera& camera, std::uint32_t level, W4dEntity& entity)
{
    draw(levelFor(camera, level), entity);
}

void W4dSTFEmitter::draw(std::uint32_t level, W4dEntity& entity)
{
    emissionStep(entity.globalTransform());
    W4dPhysicalParticleEmitterImpl& state = impl();
    RenMesh& particleMesh = mesh();
    bool shown = false;
    for (W4dParticle* pParticle = state.liveParticles_.pFirst; pParticle; pParticle = pParticle->pNext)
    {
        W4dParticle& particle = *pParticle;
        MexPoint3d where;
        position(particle, where);
        RenSpinTFPolygon& polygon = particleMesh.stf(particle.polygonIndex);
        // Forgetting the last drawn position keeps a later draw from measuring movement from a
        // stale point.
        const auto hide = [&] {
            polygon.setVisible(false);
            particle.alive = false;
            particle.hasLastDrawnPosition = false;
        };
        if (!isShownAt(particle, level))
        {
            hide();
            continue;
        }
        if (!particle.hasLastDrawnPosition)
        {
            particle.lastDrawnPosition = particle.startPosition;
            particle.hasLastDrawnPosition = true;
        }
        const bool moved = !nearlySame(particle.lastDrawnPosition, where);
        // A particle that has barely moved since its last draw takes its direction from its
        // velocity. The vector is normalised only further down, because auto-sizing needs its
        // length.
        MexVec3 direction = moved ? MexVec3(where, particle.lastDrawnPosition) : particle.velocity;

        float w = particle.width;
        float l = particle.length;
        bool resized = false;
        // Stretches the quad over the distance covered and keeps its proportions: width 1 and
        // length 4 after a move of 2 become 0.5 and 2. The particle's length must not be zero.
        if (state.autoSize_ && moved)
        {
            const float distance = direction.length();
            w = w * distance / particle.length;
            l = distance;
            resized = true;
        }
        if (state.hasGrowth_)
        {
            const float g = growth(particle.lifePercent);
            w = std::max(w * g, 0.01f);
            l = std::max(l * g, 0.01f);
        }
        // At unit scale, with no growth and no stretch, the polygon keeps the points it already
        // has.
        if (particle.scale != 1.0f || resized || state.hasGrowth_)
        {
            const float halfL = l * particle.scale * 0.5f;
            const float halfW = w * particle.scale * 0.5f;
            // Entries are assigned, not appended, so quad_ must already hold four points; it is
            // reused from particle to particle.
            state.quad_[0] = MexPoint2d(-halfL, -halfW);
            state.quad_[1] = MexPoint2d(-halfL, halfW);
            state.quad_[2] = MexPoint2d(halfL, halfW);
            state.quad_[3] = MexPoint2d(halfL, -halfW);
            polygon.setPoints(state.quad_);
        }
        const RenMaterial& material = rampMaterialFor(particle.lifePercent);
        // A particle this transparent is ended rather than drawn.
        if (material.diffuse().alpha() <= 0.02f)
        {
            hide();
            continue;
        }
        polygon.setMaterial(material);
        polygon.setVisible(true);
        // The length is zero here only if the particle has neither moved nor any velocity; a zero
        // vector has no direction, so the x axis stands in.
        if (direction.length() > 0.0f)
            direction.normalise();
        else
            direction = MexVec3(1, 0, 0);
        polygon.setAxis(SpinAxis(where, direction));
        particle.lastDrawnPosition = where;
        shown = true;
    }
    if (shown)
        drawMesh();
}

void perWrite(PerOstream& out, const W4dSTFEmitter& emitter)
{
    out << static_cast<const W4dPhysicalParticleEmitter&>(emitter);
}

void perRead(PerIstream& in, W4dSTFEmitter& emitter)
{
    in >> static_cast<W4dPhysicalParticleEmitter&>(emitter);
}
