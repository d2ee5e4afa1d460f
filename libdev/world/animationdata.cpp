/*
 * Turns stored animation entries into running effects: `apply` hands an entity a plan, or starts a
 * sound, under the start time, repetition count and animation id it was given. Kinds that act on a
 * mesh first check that the entity has a physical object, then visit its composite links through
 * `applyToLinks`, which calls the same virtual `apply` on each. Material and UV kinds share
 * helpers that limit the covered detail levels and test for a texture. The `perWrite` and
 * `perRead` pairs store the base part first and then the fields, and each pair has to keep the
 * same order.
 */
#include "world/animationdata.hpp"

#include "motion/scalarplan.hpp"
#include "motion/vector3dplan.hpp"
#include "persistence/countedptr.hpp"
#include "persistence/persistence.hpp"
#include "persistence/string.hpp"
#include "render/materialvec.hpp"
#include "render/texmanager.hpp"
#include "render/txwlayout.hpp"
#include "utility/textutilities.hpp"
#include "world/entity.hpp"
#include "world/entityplan.hpp"
#include "world/linkiterator.hpp"
#include "world/materialplans.hpp"
#include "world/physicalobject.hpp"
#include "world/scaleplan.hpp"
#include "world/soundmanager.hpp"
#include "world/uvplans.hpp"
#include "world/visibilityplan.hpp"

#include <algorithm>
#include <limits>

W4dAnimationData::~W4dAnimationData() = default;

// `apply` is virtual and, in the kinds that use this, calls back here for the linked entity, so
// the recursion reaches the whole tree below. Start time, repetitions and id are passed down
// unchanged.
void W4dAnimationData::applyToLinks(W4dEntity* pEntity, const double& startTime, std::uint32_t repetitions,
                                    std::uint32_t animationId)
{
    if (!pEntity->isComposite())
        return;
    for (W4dLinkIterator it(*pEntity); !it.isFinished(); ++it)
        apply(it.current(), startTime, repetitions, animationId);
}

// The order here is the stored order and must match `readBaseFields`; every kind's data begins
// with these three values.
void W4dAnimationData::writeBaseFields(PerOstream& out) const
{
    out << startOffset_ << orderKey_ << repetitions_;
}

void W4dAnimationData::readBaseFields(PerIstream& in)
{
    in >> startOffset_ >> orderKey_ >> repetitions_;
}

void perWrite(PerOstream& out, const W4dAnimationData& data)
{
    data.writeBaseFields(out);
}

void perRead(PerIstream& in, W4dAnimationData& data)
{
    data.readBaseFields(in);
}

// An extension is recognised only as a dot followed by exactly three characters. "wall.bmp" has
// its dot at index 4 of 8 and stays as it is; "wall" becomes "wall.tga". An empty name stays empty
// because the UV kinds take that as "no texture test".
string w4dTextureFileName(const string& name)
{
    if (name.empty())
        return name;
    // The size test comes first: for a name shorter than four characters the unsigned subtraction
    // would wrap round to a huge index.
    const bool hasExtension = name.size() > 4 && name[name.size() - 4] == '.';
    return hasExtension ? name : name + ".tga";
}

namespace
{
// The last level the entry covers on that object: the smaller of its last index and the object's.
std::uint32_t lastLevel(const W4dPhysicalObject& object, std::uint32_t lastLOD)
{
    // With 3 levels, a last index of 9 gives 2 and a last index of 1 gives 1. An object without
    // levels gives 0, since n - 1 would wrap round to the largest unsigned value.
    const std::uint32_t n = object.nLevels();
    return n == 0 ? 0 : std::min(n - 1, lastLOD);
}

// Both loop limits are needed: for an object without levels `last` is 0, and only the test against
// `nLevels` keeps level 0 from being read. Levels without a material vector count as 0. With 4, 2
// and 6 materials and `last` 1, the result is 4.
std::uint32_t largestMaterialCount(const W4dPhysicalObject& object, std::uint32_t last)
{
    std::uint32_t largest = 0;
    for (std::uint32_t level = 0; level < object.nLevels() && level <= last; ++level)
    {
        const CtlCountedPtr<RenMaterialVec> materials = object.materials(level);
        if (materials.isSet())
            largest = std::max(largest, static_cast<std::uint32_t>(materials->size()));
    }
    return largest;
}

// The material kinds: a plan over the covered levels, made for their largest material count, queued
// when that count is not 0.
template <class MakePlan>
void queueMaterialPlan(W4dEntity* pEntity, std::uint32_t lastLOD, const double& startTime, std::uint32_t repetitions,
                       std::uint32_t animationId, MakePlan&& makePlan)
{
    // The physical object is dereferenced without a test, so the caller must have checked
    // `hasPhysicalObject`.
    const W4dPhysicalObject& object = *pEntity->physicalObject();
    const std::uint32_t last = lastLevel(object, lastLOD);
    const std::uint32_t nMaterials = largestMaterialCount(object, last);
    // One plan serves all covered levels, hence the largest count. `makePlan` returns a new object
    // that goes straight into a `MaterialPlanPtr`, and it is not called at all when there are no
    // materials.
    if (nMaterials > 0)
        pEntity->entityPlanForEdit().materialPlan(W4dEntityPlan::MaterialPlanPtr(makePlan(nMaterials, last)),
                                                  startTime, repetitions, animationId);
}

// The texture test of the UV kinds: true with no name (and no texture); otherwise the texture is
// set and true when a material of the covered levels draws it in a texture effect.
bool passesTextureTest(const W4dPhysicalObject& object, const string& name, std::uint32_t lastLOD,
                       RenTexture* pTexture)
{
    // The texture is left untouched here, so a caller may pass it on only when the name is not
    // empty.
    if (name.empty())
        return true;
    *pTexture = RenTexManager::instance().createTexture(name);
    // The test uses the limited level, while the UV plans receive the entry's own last index.
    return w4dUsesTextureInEffect(object, *pTexture, lastLevel(object, lastLOD));
}
} // namespace

// Mesh alpha

W4dMeshAlphaAnimationData::W4dMeshAlphaAnimationData(const double& length, std::uint32_t lastLOD,
                                                     const CtlCountedPtr<PhysScalarPlan>& plan)
    : length_(length), lastLOD_(lastLOD), plan_(plan)
{
}

// Used when an entry is loaded: the fields keep their in-class defaults until `perRead` fills
// them. The same holds for this constructor in the other kinds.
W4dMeshAlphaAnimationData::W4dMeshAlphaAnimationData(PerConstructor constructor) : W4dAnimationData(constructor) {}

// Defined here, where the plan type is complete; the header only declares it by name. The other
// kinds that hold a plan follow the same pattern.
W4dMeshAlphaAnimationData::~W4dMeshAlphaAnimationData() = default;

// Each entity gets its own `W4dMeshAlphaPlan` around the one counted scalar plan. The links are
// visited even when this entity has no mesh, because a linked part may have one.
void W4dMeshAlphaAnimationData::apply(W4dEntity* pEntity, const double& startTime, std::uint32_t repetitions,
                                      std::uint32_t animationId)
{
    if (pEntity->hasPhysicalObject() && plan_.isSet())
        pEntity->entityPlanForEdit().meshPlan(
            W4dEntityPlan::MeshPlanPtr(new W4dMeshAlphaPlan(length_, lastLOD_, plan_)), startTime, repetitions,
            animationId);
    applyToLinks(pEntity, startTime, repetitions, animationId);
}

// The time comes from the scalar plan; `length_` plays no part here and only goes into the mesh
// plan.
double W4dMeshAlphaAnimationData::duration() const
{
    return plan_.isSet() ? plan_->duration() : 0.0;
}

// Base part first, then the fields in the order `perRead` takes them. A field added or moved on
// one side only would shift every value after it.
void perWrite(PerOstream& out, const W4dMeshAlphaAnimationData& data)
{
    out << static_cast<const W4dAnimationData&>(data);
    out << data.length_ << data.lastLOD_ << data.plan_;
}

void perRead(PerIstream& in, W4dMeshAlphaAnimationData& data)
{
    in >> static_cast<W4dAnimationData&>(data);
    in >> data.length_ >> data.lastLOD_ >> data.plan_;
}

// Sound

W4dSoundAnimationData::W4dSoundAnimationData(const string& soundName) : soundName_(soundName) {}

// The flag records that a count was given, so that a count of 0 stays distinct from no count at
// all.
W4dSoundAnimationData::W4dSoundAnimationData(const string& soundName, std::uint32_t loopCount)
    : soundName_(soundName), loopCount_(loopCount), loopCountGiven_(true)
{
}

W4dSoundAnimationData::W4dSoundAnimationData(const string& soundName, const double& time)
    : soundName_(soundName), time_(time), timeGiven_(true)
{
}

W4dSoundAnimationData::W4dSoundAnimationData(PerConstructor constructor) : W4dAnimationData(constructor) {}

W4dSoundAnimationData::~W4dSoundAnimationData() = default;

// Resolves the sound by name on each call and starts it for this entity alone; composite links are
// not visited. Without a sound manager it reports a message and returns, and with an unknown sound
// it returns silently.
void W4dSoundAnimationData::apply(W4dEntity* pEntity, const double& startTime, std::uint32_t repetitions,
                                  std::uint32_t animationId)
{
    // The limit of 1,000,000 applies to all three ways of playing below, before any
    // multiplication.
    const std::uint32_t n = std::min<std::uint32_t>(repetitions, 1000000);
    if (!W4dSoundManager::exists())
    {
        const string text =
            "Attempting to play '" + soundName_ + "' but the sound manager hasn't been initialised.\n";
        utlReportInformation(text.c_str());
        return;
    }
    W4dSoundManager& manager = W4dSoundManager::instance();
    pSound_ = manager.findSound(soundName_.c_str());
    if (pSound_ == nullptr)
        return;
    // A given loop count is multiplied by the repetitions: 3 repetitions of 4 loops play 12. A
    // given time is multiplied likewise: 3 repetitions of 2.5 seconds play for 7.5. With neither,
    // the repetitions themselves are the loop count.
    if (loopCountGiven_)
    {
        // At most 1,000,000 times the loop count: kept within 32 bits.
        const std::uint64_t loops = std::uint64_t(n) * loopCount_;
        // The product is formed in 64 bits, where it cannot overflow, and then limited. 1,000,000
        // repetitions of 5,000 loops would be 5,000,000,000 and are passed as 4,294,967,295.
        manager.play(pEntity, pSound_, startTime,
                     static_cast<std::uint32_t>(std::min<std::uint64_t>(loops, std::numeric_limits<std::uint32_t>::max())),
                     animationId);
    }
    else if (timeGiven_)
        manager.playForDuration(pEntity, pSound_, startTime, double(n) * time_, animationId);
    else
        manager.play(pEntity, pSound_, startTime, n, animationId);
}

// Only a playing time given at construction counts. A sound with a loop count, or with neither,
// reports 0, so its real length has no influence on a caller that adds up durations.
double W4dSoundAnimationData::duration() const
{
    return timeGiven_ ? time_ : 0.0;
}

// `pSound_` is left out because a pointer means nothing in stored data; `apply` finds the sound
// again from the name. The two flags must be stored, since the values alone do not tell which form
// was used.
void perWrite(PerOstream& out, const W4dSoundAnimationData& data)
{
    out << static_cast<const W4dAnimationData&>(data);
    out << data.soundName_ << data.loopCount_ << data.time_ << data.loopCountGiven_ << data.timeGiven_;
}

void perRead(PerIstream& in, W4dSoundAnimationData& data)
{
    in >> static_cast<W4dAnimationData&>(data);
    in >> data.soundName_ >> data.loopCount_ >> data.time_ >> data.loopCountGiven_ >> data.timeGiven_;
}

// Visibility

W4dVisibilityAnimationData::W4dVisibilityAnimationData(const CtlCountedPtr<W4dVisibilityPlan>& plan) : plan_(plan) {}

W4dVisibilityAnimationData::W4dVisibilityAnimationData(PerConstructor constructor) : W4dAnimationData(constructor)
{
}

W4dVisibilityAnimationData::~W4dVisibilityAnimationData() = default;

// Hands over the counted plan itself, with no object made per entity. It acts on this entity only
// and does not go on to the links.
void W4dVisibilityAnimationData::apply(W4dEntity* pEntity, const double& startTime, std::uint32_t repetitions,
                                       std::uint32_t animationId)
{
    if (plan_.isSet())
        pEntity->entityPlanForEdit().visibilityPlan(plan_, startTime, repetitions, animationId);
}

double W4dVisibilityAnimationData::duration() const
{
    return plan_.isSet() ? plan_->duration() : 0.0;
}

void perWrite(PerOstream& out, const W4dVisibilityAnimationData& data)
{
    out << static_cast<const W4dAnimationData&>(data);
    out << data.plan_;
}

void perRead(PerIstream& in, W4dVisibilityAnimationData& data)
{
    in >> static_cast<W4dAnimationData&>(data);
    in >> data.plan_;
}

// Scale

W4dScaleAnimationData::W4dScaleAnimationData(const CtlCountedPtr<W4dScalePlan>& plan)
    : W4dAnimationData(9999), plan_(plan)
{
}

W4dScaleAnimationData::W4dScaleAnimationData(PerConstructor constructor) : W4dAnimationData(constructor) {}

W4dScaleAnimationData::~W4dScaleAnimationData() = default;

// A composite entity takes the plan through `propagateScalePlan` in place of the link walk of the
// mesh kinds; any other entity gets it in its own entity plan. No physical object is required.
void W4dScaleAnimationData::apply(W4dEntity* pEntity, const double& startTime, std::uint32_t repetitions,
                                  std::uint32_t animationId)
{
    if (!plan_.isSet())
        return;
    if (pEntity->isComposite())
        pEntity->propagateScalePlan(plan_, startTime, repetitions, animationId);
    else
        pEntity->entityPlanForEdit().scalePlan(plan_, startTime, repetitions, animationId);
}

double W4dScaleAnimationData::duration() const
{
    return plan_.isSet() ? plan_->duration() : 0.0;
}

void perWrite(PerOstream& out, const W4dScaleAnimationData& data)
{
    out << static_cast<const W4dAnimationData&>(data);
    out << data.plan_;
}

void perRead(PerIstream& in, W4dScaleAnimationData& data)
{
    in >> static_cast<W4dAnimationData&>(data);
    in >> data.plan_;
}

// Simple alpha

W4dSimpleAlphaData::W4dSimpleAlphaData(const CtlCountedPtr<PhysScalarPlan>& plan, const RenMaterial& material,
                                       std::uint32_t emissive, std::uint32_t lastLOD)
    : plan_(plan), material_(material), lastLOD_(lastLOD), emissive_(emissive)
{
}

W4dSimpleAlphaData::W4dSimpleAlphaData(PerConstructor constructor) : W4dAnimationData(constructor) {}

W4dSimpleAlphaData::~W4dSimpleAlphaData() = default;

// The lambda reads the entry's fields through `this`, which is sound because `queueMaterialPlan`
// calls it before returning and does not keep it.
void W4dSimpleAlphaData::apply(W4dEntity* pEntity, const double& startTime, std::uint32_t repetitions,
                               std::uint32_t animationId)
{
    if (pEntity->hasPhysicalObject() && plan_.isSet())
        queueMaterialPlan(pEntity, lastLOD_, startTime, repetitions, animationId,
                          [this](std::uint32_t n, std::uint32_t last) {
                              // `n` is the largest material count among the covered levels and
                              // `last` the level index already limited to the object, not the raw
                              // `lastLOD_`.
                              return new W4dSimpleAlphaPlan(material_, n, plan_, last);
                          });
    applyToLinks(pEntity, startTime, repetitions, animationId);
}

double W4dSimpleAlphaData::duration() const
{
    return plan_.isSet() ? plan_->duration() : 0.0;
}

void perWrite(PerOstream& out, const W4dSimpleAlphaData& data)
{
    out << static_cast<const W4dAnimationData&>(data);
    out << data.plan_ << data.material_ << data.lastLOD_;
    perWriteRaw(out, data.emissive_);
}

void perRead(PerIstream& in, W4dSimpleAlphaData& data)
{
    in >> static_cast<W4dAnimationData&>(data);
    in >> data.plan_ >> data.material_ >> data.lastLOD_;
    perReadRaw(in, data.emissive_);
}

// Colour fade

W4dColourFadeData::W4dColourFadeData(const CtlCountedPtr<PhysVector3dPlan>& plan, const RenMaterial& material,
                                     Channel channel, std::uint32_t lastLOD)
    : plan_(plan), material_(material), lastLOD_(lastLOD), channel_(channel)
{
    // Works on the entry's own copy, so the caller's material keeps its colours. The channel that
    // is not animated is blackened; otherwise its fixed colour would stay in the material beside
    // the fade. Stored entries hold the changed material, so loading does not repeat this.
    const RenColour black(0.0f, 0.0f, 0.0f, 1.0f);
    if (channel == DIFFUSE)
        material_.setEmissive(black);
    else
        material_.setDiffuse(black);
}

W4dColourFadeData::W4dColourFadeData(PerConstructor constructor) : W4dAnimationData(constructor) {}

W4dColourFadeData::~W4dColourFadeData() = default;

void W4dColourFadeData::apply(W4dEntity* pEntity, const double& startTime, std::uint32_t repetitions,
                              std::uint32_t animationId)
{
    if (pEntity->hasPhysicalObject() && plan_.isSet())
        queueMaterialPlan(pEntity, lastLOD_, startTime, repetitions, animationId,
                          [this](std::uint32_t n, std::uint32_t last) {
                              // The last argument is true for EMISSIVE only; any other stored
                              // channel value is handled as diffuse.
                              return new W4dColourFadePlan(material_, n, plan_, last, channel_ == EMISSIVE);
                          });
    applyToLinks(pEntity, startTime, repetitions, animationId);
}

double W4dColourFadeData::duration() const
{
    return plan_.isSet() ? plan_->duration() : 0.0;
}

void perWrite(PerOstream& out, const W4dColourFadeData& data)
{
    out << static_cast<const W4dAnimationData&>(data);
    out << data.plan_ << data.material_ << data.lastLOD_;
    perWriteRaw(out, data.channel_);
}

void perRead(PerIstream& in, W4dColourFadeData& data)
{
    in >> static_cast<W4dAnimationData&>(data);
    in >> data.plan_ >> data.material_ >> data.lastLOD_;
    perReadRaw(in, data.channel_);
}

// UV translate

W4dUVTranslateData::W4dUVTranslateData(const string& textureName, const double& length, std::uint32_t lastLOD,
                                       const MexVec2& speed, const MexVec2& start)
    : textureName_(w4dTextureFileName(textureName)), length_(length), speed_(speed), start_(start), lastLOD_(lastLOD)
{
}

W4dUVTranslateData::W4dUVTranslateData(PerConstructor constructor) : W4dAnimationData(constructor) {}

W4dUVTranslateData::~W4dUVTranslateData() = default;

// Queues a translation when the entity has a mesh and the texture test passes, then visits the
// links whether or not it did. Each linked entity is tested afresh against its own object.
void W4dUVTranslateData::apply(W4dEntity* pEntity, const double& startTime, std::uint32_t repetitions,
                               std::uint32_t animationId)
{
    RenTexture texture;
    // The order of the two tests matters: the physical object may be dereferenced only after
    // `hasPhysicalObject` was true.
    if (pEntity->hasPhysicalObject() && passesTextureTest(*pEntity->physicalObject(), textureName_, lastLOD_, &texture))
    {
        auto* pPlan = new W4dUVTranslation(length_, lastLOD_, speed_, start_);
        // The texture is set while the raw pointer is still at hand; the next statement passes the
        // plan to a `UVPlanPtr`. Without a name the plan carries no texture.
        if (!textureName_.empty())
            pPlan->setTexture(texture);
        pEntity->entityPlan().uvPlan(W4dEntityPlan::UVPlanPtr(pPlan), startTime, repetitions, animationId);
    }
    applyToLinks(pEntity, startTime, repetitions, animationId);
}

void perWrite(PerOstream& out, const W4dUVTranslateData& data)
{
    out << static_cast<const W4dAnimationData&>(data);
    out << data.textureName_ << data.length_ << data.speed_ << data.start_ << data.lastLOD_;
}

void perRead(PerIstream& in, W4dUVTranslateData& data)
{
    in >> static_cast<W4dAnimationData&>(data);
    in >> data.textureName_ >> data.length_ >> data.speed_ >> data.start_ >> data.lastLOD_;
}

// UV rotation

W4dUVRotationData::W4dUVRotationData(const string& textureName, const double& length, std::uint32_t lastLOD,
                                     const MexPoint2d& centre, MexRadians startAngle, MexRadians speed)
    : textureName_(w4dTextureFileName(textureName)), length_(length), centre_(centre), startAngle_(startAngle),
      speed_(speed), lastLOD_(lastLOD)
{
}

W4dUVRotationData::W4dUVRotationData(PerConstructor constructor) : W4dAnimationData(constructor) {}

W4dUVRotationData::~W4dUVRotationData() = default;

// Runs the same steps as the translation kind: mesh, texture test, plan, links. A change to that
// sequence most likely belongs in all the UV kinds.
void W4dUVRotationData::apply(W4dEntity* pEntity, const double& startTime, std::uint32_t repetitions,
                              std::uint32_t animationId)
{
    RenTexture texture;
    if (pEntity->hasPhysicalObject() && passesTextureTest(*pEntity->physicalObject(), textureName_, lastLOD_, &texture))
    {
        auto* pPlan = new W4dUVRotation(length_, lastLOD_, centre_, startAngle_, speed_);
        if (!textureName_.empty())
            pPlan->setTexture(texture);
        pEntity->entityPlan().uvPlan(W4dEntityPlan::UVPlanPtr(pPlan), startTime, repetitions, animationId);
    }
    applyToLinks(pEntity, startTime, repetitions, animationId);
}

void perWrite(PerOstream& out, const W4dUVRotationData& data)
{
    out << static_cast<const W4dAnimationData&>(data);
    out << data.textureName_ << data.length_ << data.centre_ << data.startAngle_ << data.speed_ << data.lastLOD_;
}

void perRead(PerIstream& in, W4dUVRotationData& data)
{
    in >> static_cast<W4dAnimationData&>(data);
    in >> data.textureName_ >> data.length_ >> data.centre_ >> data.startAngle_ >> data.speed_ >> data.lastLOD_;
}

// Environment map

W4dUVEnvMapData::W4dUVEnvMapData(const string& textureName, std::uint32_t lastLOD, float factor)
    : textureName_(w4dTextureFileName(textureName)), lastLOD_(lastLOD), factor_(factor)
{
}

W4dUVEnvMapData::W4dUVEnvMapData(PerConstructor constructor) : W4dAnimationData(constructor) {}

W4dUVEnvMapData::~W4dUVEnvMapData() = default;

// No length goes into this plan, which matches the fixed `noEndLength` that `duration` returns.
void W4dUVEnvMapData::apply(W4dEntity* pEntity, const double& startTime, std::uint32_t repetitions,
                            std::uint32_t animationId)
{
    RenTexture texture;
    if (pEntity->hasPhysicalObject() && passesTextureTest(*pEntity->physicalObject(), textureName_, lastLOD_, &texture))
    {
        auto* pPlan = new W4dUVSphericalEnvMap(lastLOD_, factor_);
        if (!textureName_.empty())
            pPlan->setTexture(texture);
        pEntity->entityPlan().uvPlan(W4dEntityPlan::UVPlanPtr(pPlan), startTime, repetitions, animationId);
    }
    applyToLinks(pEntity, startTime, repetitions, animationId);
}

void perWrite(PerOstream& out, const W4dUVEnvMapData& data)
{
    out << static_cast<const W4dAnimationData&>(data);
    out << data.textureName_ << data.lastLOD_ << data.factor_;
}

void perRead(PerIstream& in, W4dUVEnvMapData& data)
{
    in >> static_cast<W4dAnimationData&>(data);
    in >> data.textureName_ >> data.lastLOD_ >> data.factor_;
}

// Atlas translation

W4dUVTXWTranslateData::W4dUVTXWTranslateData(const string& textureName, const double& length, std::uint32_t lastLOD,
                                             std::uint32_t fromId, std::uint32_t toId)
    : textureName_(textureName), length_(length), lastLOD_(lastLOD), fromId_(fromId), toId_(toId)
{
}

W4dUVTXWTranslateData::W4dUVTXWTranslateData(PerConstructor constructor) : W4dAnimationData(constructor) {}

W4dUVTXWTranslateData::~W4dUVTXWTranslateData() = default;

// A named texture with a layout is required here: an empty name is no shortcut past the test as it
// is in the other UV kinds. When a condition fails nothing is queued for this entity, but its
// links are still visited.
void W4dUVTXWTranslateData::apply(W4dEntity* pEntity, const double& startTime, std::uint32_t repetitions,
                                  std::uint32_t animationId)
{
    if (pEntity->hasPhysicalObject())
    {
        const RenTexture texture = RenTexManager::instance().createTexture(textureName_);
        // The null pointer stands for a texture without a layout and is tested first in the
        // condition below, before the ids are compared with the count. With a count of 4, ids 0 to
        // 3 pass.
        const RenTXWLayout* pLayout = texture.hasLayout() ? texture.layout() : nullptr;
        // Ids from a stored file are checked here too: one outside the layout queues nothing.
        if (pLayout != nullptr && fromId_ < pLayout->count() && toId_ < pLayout->count() &&
            w4dUsesTextureInEffect(*pEntity->physicalObject(), texture, lastLevel(*pEntity->physicalObject(), lastLOD_)))
        {
            // Speed is zero and the start offset is the difference of the two places, so the shift
            // is constant for the whole length. From (0.25, 0) to (0.5, 0.5) every coordinate
            // moves by (0.25, 0.5).
            const MexPoint2d& from = pLayout->uvOffset(fromId_);
            const MexPoint2d& to = pLayout->uvOffset(toId_);
            auto* pPlan = new W4dUVTranslation(length_, lastLOD_, MexVec2(0, 0),
                                               MexVec2(to.x() - from.x(), to.y() - from.y()));
            pPlan->setTexture(texture);
            pEntity->entityPlan().uvPlan(W4dEntityPlan::UVPlanPtr(pPlan), startTime, repetitions, animationId);
        }
    }
    applyToLinks(pEntity, startTime, repetitions, animationId);
}

void perWrite(PerOstream& out, const W4dUVTXWTranslateData& data)
{
    out << static_cast<const W4dAnimationData&>(data);
    out << data.textureName_ << data.length_ << data.lastLOD_ << data.fromId_ << data.toId_;
}

void perRead(PerIstream& in, W4dUVTXWTranslateData& data)
{
    in >> static_cast<W4dAnimationData&>(data);
    in >> data.textureName_ >> data.length_ >> data.lastLOD_ >> data.fromId_ >> data.toId_;
}
