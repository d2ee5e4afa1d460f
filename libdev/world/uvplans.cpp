/*
 * Shifts or rotates a mesh's texture coordinates over time, and queues constant shifts that swap
 * one region of an atlas for another. Each plan makes one transform object when it is built;
 * transform() updates that object where time matters and returns the same counted pointer, so an
 * earlier result changes with the next call. The welder functions check the atlas layout, search
 * the entity tree for users of the texture and give each matching entity a plan of its own.
 */
#include "world/uvplans.hpp"

#include "render/material.hpp"
#include "render/materialvec.hpp"
#include "render/multitexture.hpp"
#include "render/texmanager.hpp"
#include "render/txwlayout.hpp"
#include "render/uvrotation.hpp"
#include "render/uvsphericalenvmap.hpp"
#include "render/uvtranslation.hpp"
#include "world/animationdata.hpp"
#include "world/entity.hpp"
#include "world/entityplan.hpp"
#include "world/linkiterator.hpp"
#include "world/physicalobject.hpp"

#include <ostream>

W4dUVTranslation::W4dUVTranslation(const double& duration, std::uint32_t maxLOD, const MexVec2& speed,
                                   const MexVec2& offset)
    : W4dUVPlan(duration, maxLOD), speed_(speed), offset_(offset), pTranslation_(new RenUVTranslation(offset))
{
    // transform_ is declared before pTranslation_ and so is initialised first; it can take the
    // pointer only here in the body. From then on it owns the object, and pTranslation_ is a plain
    // second pointer kept for the typed setters.
    transform_ = CtlCountedPtr<RenUVTransform>(pTranslation_);
}

W4dUVTranslation::~W4dUVTranslation() = default;

const CtlCountedPtr<RenUVTransform>& W4dUVTranslation::transform(const double& localTime)
{
    // Time stops at the duration, so a finished plan holds its last position. With speed 0.5,
    // offset 0.1 and duration 4, local time 10 is taken as 4 and gives 4 * 0.5 + 0.1 = 2.1.
    const float x = static_cast<float>(isDone(localTime) ? duration_ : localTime);
    pTranslation_->setTranslation(MexVec2(x * speed_.x() + offset_.x(), x * speed_.y() + offset_.y()));
    return transform_;
}

void W4dUVTranslation::print(std::ostream& out) const
{
    out << "translation of " << speed_ << " m/s, dur=" << duration_ << " offset=" << offset_;
}

void W4dUVTranslation::setTexture(const RenTexture& texture)
{
    pTranslation_->setTexture(texture);
}

W4dUVRotation::W4dUVRotation(const double& duration, std::uint32_t maxLOD, const MexPoint2d& centre,
                             MexRadians startAngle, MexRadians speed)
    : W4dUVPlan(duration, maxLOD), centre_(centre), startAngle_(startAngle), speed_(speed),
      pRotation_(new RenUVRotation())
{
    pRotation_->setCentre(centre);
    pRotation_->setAngle(startAngle);
    transform_ = CtlCountedPtr<RenUVTransform>(pRotation_);
}

W4dUVRotation::~W4dUVRotation() = default;

const CtlCountedPtr<RenUVTransform>& W4dUVRotation::transform(const double& localTime)
{
    const float x = static_cast<float>(isDone(localTime) ? duration_ : localTime);
    // The angle is computed afresh from the start angle, not added to the last one, so skipped or
    // repeated times do no harm. Start 1 and speed 0.5 give 2 radians at time 2.
    pRotation_->setAngle(MexRadians(startAngle_.asScalar() + x * speed_.asScalar()));
    return transform_;
}

void W4dUVRotation::print(std::ostream& out) const
{
    out << "rotation of " << speed_ << " with starting angle " << startAngle_ << " dur=" << duration_
        << " with centre " << centre_;
}

void W4dUVRotation::setTexture(const RenTexture& texture)
{
    pRotation_->setTexture(texture);
}

W4dUVSphericalEnvMap::W4dUVSphericalEnvMap(std::uint32_t maxLOD, float parameter)
    : W4dUVPlan(W4dAnimationData::noEndLength(), maxLOD), transform_(new RenUVSphericalEnvMap(parameter))
{
}

W4dUVSphericalEnvMap::~W4dUVSphericalEnvMap() = default;

// The mapping does not depend on time, so the one made in the constructor is returned unchanged.
const CtlCountedPtr<RenUVTransform>& W4dUVSphericalEnvMap::transform(const double&)
{
    return transform_;
}

void W4dUVSphericalEnvMap::print(std::ostream& out) const
{
    transform_->print(out);
}

void W4dUVSphericalEnvMap::setTexture(const RenTexture& texture)
{
    transform_->setTexture(texture);
}

bool w4dUsesTextureInEffect(const W4dPhysicalObject& object, const RenTexture& texture, std::uint32_t maxLOD)
{
    const std::uint32_t nLevels = object.nLevels();
    // maxLOD is inclusive but may exceed what the object has: with 3 levels, maxLOD 1 searches
    // levels 0 and 1, and maxLOD 9 searches all three.
    for (std::uint32_t level = 0; level < nLevels && level <= maxLOD; ++level)
    {
        const CtlCountedPtr<RenMaterialVec> materials = object.materials(level);
        if (!materials.isSet())
            continue;
        for (const RenMaterial& material : *materials)
        {
            if (!material.hasTextureEffect())
                continue;
            const CtlCountedPtr<RenMultiTexture> effect = material.textureEffect();
            for (std::uint32_t stage = 0; stage < effect->texturesUsed(); ++stage)
                if (effect->stageTexture(stage) == texture)
                    return true;
        }
    }
    return false;
}

bool addTextureWelderUVPlan(W4dEntity* pEntity, const RenTexture& atlas, std::size_t fromEntry, std::size_t toEntry,
                            const double& startTime, std::uint32_t repetitions, std::uint32_t animationId,
                            const double& duration, std::uint32_t maxLOD)
{
    const RenTXWLayout* pLayout = atlas.layout();
    // Both indices must lie inside the layout, since they are used below to fetch offsets. The
    // test runs before anything is queued, so a bad index leaves the whole tree untouched.
    if (pLayout == nullptr || fromEntry >= pLayout->count() || toEntry >= pLayout->count())
        return false;
    bool queued = false;
    if (pEntity->hasPhysicalObject() && w4dUsesTextureInEffect(*pEntity->physicalObject(), atlas, maxLOD))
    {
        const MexPoint2d& from = pLayout->uvOffset(fromEntry);
        const MexPoint2d& to = pLayout->uvOffset(toEntry);
        // With zero speed the plan is a constant shift by the difference of the two regions'
        // offsets: from (0.25, 0) to (0.5, 0.5) it adds (0.25, 0.5) at every local time. The
        // duration then only sets when the plan counts as done.
        W4dUVTranslation* pPlan =
            new W4dUVTranslation(duration, maxLOD, MexVec2(0, 0), MexVec2(to.x() - from.x(), to.y() - from.y()));
        // Without this the shift would not be confined to the atlas, and other textures of the
        // same material could slide too.
        pPlan->setTexture(atlas);
        pEntity->entityPlan().uvPlan(W4dEntityPlan::UVPlanPtr(pPlan), startTime, repetitions, animationId);
        queued = true;
    }
    // Not an else branch: an entity can carry its own mesh and also have links below it.
    if (pEntity->isComposite())
    {
        // The recursive call stands to the left of the or, so it runs for every link even after
        // one has succeeded; with queued first, short-circuiting would skip the remaining links.
        for (W4dLinkIterator it(*pEntity); !it.isFinished(); ++it)
            queued = addTextureWelderUVPlan(it.current(), atlas, fromEntry, toEntry, startTime, repetitions,
                                            animationId, duration, maxLOD) ||
                     queued;
    }
    return queued;
}

bool addTextureWelderUVPlanByName(W4dEntity* pEntity, std::string_view atlasName, std::string_view fromEntry,
                                  std::string_view toEntry, const double& startTime, std::uint32_t repetitions,
                                  std::uint32_t animationId, const double& duration, std::uint32_t maxLOD)
{
    const RenTexture atlas = RenTexManager::instance().createTexture(atlasName);
    const RenTXWLayout* pLayout = atlas.hasLayout() ? atlas.layout() : nullptr;
    std::size_t from = 0;
    std::size_t to = 0;
    // A texture without a layout, or a region name the layout does not know, ends here with
    // nothing queued.
    if (pLayout == nullptr || !pLayout->find(fromEntry, from) || !pLayout->find(toEntry, to))
        return false;
    return addTextureWelderUVPlan(pEntity, atlas, from, to, startTime, repetitions, animationId, duration, maxLOD);
}
