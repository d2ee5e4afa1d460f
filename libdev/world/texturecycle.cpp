/*
 * Plays sequences of numbered textures on the materials of an entity and its links, driven either
 * by a plan's local time or by the manager's frame number. In both cases a data class holds the
 * sequences, and its apply looks for materials whose present texture occurs in one, queues a
 * material plan on the entity and passes the call on to the links. The time-based plan keeps its
 * own copy of the material lists and swaps textures when asked for them. The frame-based plan is
 * given one complete material list per frame and picks among them.
 */
#include "world/texturecycle.hpp"

#include "persistence/countedptr.hpp"
#include "persistence/persistence.hpp"
#include "persistence/string.hpp"
#include "persistence/vector.hpp"
#include "render/material.hpp"
#include "render/materialvec.hpp"
#include "render/texmanager.hpp"
#include "utility/textutilities.hpp"
#include "world/entity.hpp"
#include "world/entityplan.hpp"
#include "world/impl/ownedpvector.hpp"
#include "world/manager.hpp"
#include "world/physicalobject.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

string w4dCycleTextureFileName(const string& rootName, std::uint32_t number)
{
    // The number goes before the last underscore, or at the end when there is none: "fire_a" with
    // 7 becomes "fire07_a.tga", and "fire" becomes "fire07.tga". Two digits are a minimum, so 123
    // is written in full.
    const std::size_t underscore = rootName.rfind('_');
    const string prefix = underscore == string::npos ? rootName : rootName.substr(0, underscore);
    const string suffix = (underscore == string::npos ? string() : rootName.substr(underscore)) + ".tga";
    char digits[16];
    std::snprintf(digits, sizeof digits, "%02u", static_cast<unsigned>(number));
    return prefix + digits + suffix;
}

void w4dAppendCycleTextures(const string& rootName, std::uint32_t first, std::uint32_t last,
                            ctl_vector<RenTexture>* pTextures)
{
    if (last < first)
        return;
    pTextures->reserve(pTextures->size() + (std::size_t(last) - first + 1));
    RenTexManager& manager = RenTexManager::instance();
    // The counter is 64 bits wide because a 32-bit one would wrap to 0 after a last of 4294967295
    // and the loop would not end.
    for (std::uint64_t k = first; k <= last; ++k)
        pTextures->push_back(manager.createTexture(w4dCycleTextureFileName(rootName, static_cast<std::uint32_t>(k))));
}

namespace
{
// The first position of the texture in the list, or false.
bool positionIn(const ctl_vector<RenTexture>& textures, const RenTexture& texture, std::uint32_t* pPosition)
{
    for (std::uint32_t j = 0; j < textures.size(); ++j)
    {
        if (textures[j] == texture)
        {
            *pPosition = j;
            return true;
        }
    }
    return false;
}
} // namespace

// Time-based cycle data

W4dTextureCycleDataI::W4dTextureCycleDataI(const string& rootName, std::uint32_t first, std::uint32_t last)
    : textures_(new Textures())
{
    w4dAppendCycleTextures(rootName, first, last, textures_.operator->());
}

W4dTextureCycleDataI::~W4dTextureCycleDataI() = default;

void perWrite(PerOstream& out, const W4dTextureCycleDataI& data)
{
    out << data.textures_;
}

void perRead(PerIstream& in, W4dTextureCycleDataI& data)
{
    in >> data.textures_;
}

W4dTextureCycleDataTimeBasedI::W4dTextureCycleDataTimeBasedI(const double& length, std::uint32_t maxLOD,
                                                             std::size_t expectedEntries)
    : length_(length), maxLOD_(maxLOD)
{
    entries_.setPendingReserve(expectedEntries);
    periods_.setPendingReserve(expectedEntries);
}

W4dTextureCycleDataTimeBasedI::W4dTextureCycleDataTimeBasedI(PerConstructor constructor)
    : W4dAnimationData(constructor)
{
}

W4dTextureCycleDataTimeBasedI::~W4dTextureCycleDataTimeBasedI()
{
    w4dimpl::deleteAll(entries_);
}

// Takes ownership of pEntry, which the destructor hands to deleteAll. Entry and period are pushed
// together, since queuePlan pairs them by index.
void W4dTextureCycleDataTimeBasedI::add(W4dTextureCycleDataI* pEntry, const double& period)
{
    entries_.push_back(pEntry);
    periods_.push_back(period);
}

void W4dTextureCycleDataTimeBasedI::apply(W4dEntity* pEntity, const double& startTime, std::uint32_t repetitions,
                                          std::uint32_t animationId)
{
    if (pEntity->hasPhysicalObject())
        queuePlan(pEntity, startTime, repetitions, animationId);
    applyToLinks(pEntity, startTime, repetitions, animationId);
}

void W4dTextureCycleDataTimeBasedI::queuePlan(W4dEntity* pEntity, const double& startTime, std::uint32_t repetitions,
                                              std::uint32_t animationId) const
{
    const W4dPhysicalObject& object = *pEntity->physicalObject();
    // Widened to 64 bits so that a maxLOD_ of 4294967295 plus 1 does not wrap to 0 and leave no
    // levels. With maxLOD_ 2 and an object of 5 levels, n is 3.
    const std::uint32_t n =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t(maxLOD_) + 1, object.nLevels()));
    // A stored file may hold more entries than periods: the extra entries are not used.
    const std::size_t nEntries = std::min(entries_.size(), periods_.size());
    ctl_vector<W4dTimedTextureCyclePlan::Level> levels;
    levels.reserve(n);
    for (std::uint32_t level = 0; level < n; ++level)
    {
        W4dTimedTextureCyclePlan::Level planLevel;
        CtlCountedPtr<RenMaterialVec> own = object.materials(level);
        // The plan gets a list of its own, since its materials() later sets textures in it. An
        // unset list becomes an empty one, so the material loop below does not run and own is not
        // dereferenced.
        planLevel.materials =
            CtlCountedPtr<RenMaterialVec>(own.isSet() ? new RenMaterialVec(*own) : new RenMaterialVec(std::size_t(0)));
        const RenMaterialVec& copy = *planLevel.materials;
        for (std::size_t j = 0; j < nEntries; ++j)
        {
            const CtlCountedPtr<ctl_vector<RenTexture>>& sequence = entries_[j]->textures();
            if (!sequence.isSet() || sequence->empty())
                continue;
            for (std::uint32_t k = 0; k < copy.size(); ++k)
            {
                std::uint32_t position = 0;
                if (!positionIn(*sequence, copy[k].texture(), &position))
                    continue;
                (*own)[k].makeUnique();
                const double period = periods_[j];
                // The position found becomes the start, so the cycle begins with the texture the
                // material already shows. With 8 textures and a period of 2 s, each is shown for
                // 0.25 s.
                planLevel.entries.push_back(W4dTimedTextureCyclePlan::Entry{
                    sequence, k, position, period, period / static_cast<double>(sequence->size())});
            }
        }
        // Pushed even when no material matched, so that the index in levels stays the level of
        // detail. appliesToLOD then answers false for that level.
        levels.push_back(std::move(planLevel));
    }
    pEntity->entityPlan().materialPlan(
        W4dEntityPlan::MaterialPlanPtr(new W4dTimedTextureCyclePlan(length_, maxLOD_, std::move(levels))), startTime,
        repetitions, animationId);
}

void perWrite(PerOstream& out, const W4dTextureCycleDataTimeBasedI& data)
{
    out << static_cast<const W4dAnimationData&>(data);
    w4dimpl::writeOwnedPVector(out, data.entries_);
    out << data.periods_ << data.length_ << data.maxLOD_;
}

// Reads in the order perWrite uses: base part, entries, periods, length, maxLOD_. Changing one
// side alone would misread stored data.
void perRead(PerIstream& in, W4dTextureCycleDataTimeBasedI& data)
{
    in >> static_cast<W4dAnimationData&>(data);
    w4dimpl::readOwnedPVector(in, data.entries_);
    in >> data.periods_ >> data.length_ >> data.maxLOD_;
}

W4dTimedTextureCyclePlan::W4dTimedTextureCyclePlan(const double& duration, std::uint32_t maxLOD,
                                                   ctl_vector<Level>&& levels)
    : W4dMaterialPlan(duration, maxLOD), levels_(std::move(levels))
{
}

W4dTimedTextureCyclePlan::~W4dTimedTextureCyclePlan() = default;

bool W4dTimedTextureCyclePlan::appliesToLOD(std::uint32_t lod) const
{
    // There may be fewer levels than maxLOD_ allows, hence both bounds: maxLOD_ 3 with two levels
    // gives false for lod 2.
    return lod <= maxLOD_ && lod < levels_.size() && !levels_[lod].entries.empty();
}

// Folds the time into one period, then counts whole textures from the start. With n 4, period 2,
// start 3 and time 5, u is 5 - 2 * 2 = 1, a texture lasts 0.5, q is 2, and 2 + 3 = 5 wraps to 1.
std::uint32_t W4dTimedTextureCyclePlan::position(const double& time, const double& period, std::uint32_t start,
                                                 std::uint32_t n)
{
    if (n == 0)
        return 0;
    double u = time;
    if (period > 0.0 && time >= period)
        u = time - std::floor(time / period) * period;
    const double timePerTexture = period / n;
    // Stays 0 for a period of 0 or less and for a time up to 0, so the start texture is shown then
    // and the division is skipped.
    std::uint64_t q = 0;
    if (timePerTexture > 0.0 && u > 0.0)
        q = static_cast<std::uint64_t>(u / timePerTexture);
    // Rounding may reach the end of the sequence.
    q = std::min<std::uint64_t>(q, n - 1);
    if (start != 0)
    {
        // Both q and a start found by positionIn are below n, so their sum is below 2n and one
        // subtraction wraps it.
        q += start;
        if (q >= n)
            q -= n;
    }
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(q, n - 1));
}

const CtlCountedPtr<RenMaterialVec>& W4dTimedTextureCyclePlan::materials(const double& localTime, std::uint32_t lod)
{
    Level& level = levels_[std::min<std::size_t>(lod, levels_.size() - 1)];
    RenMaterialVec& materials = *level.materials;
    for (const Entry& entry : level.entries)
    {
        const ctl_vector<RenTexture>& sequence = *entry.sequence;
        const RenTexture& texture = sequence[position(localTime, entry.period, entry.start,
                                                      static_cast<std::uint32_t>(sequence.size()))];
        RenMaterial& material = materials[entry.material];
        // A material is touched just when its texture has to change, so repeated calls within one
        // texture's time leave the list as it is.
        if (!(material.texture() == texture))
        {
            material.makeUnique();
            material.setTexture(texture);
        }
    }
    return level.materials;
}

// Frame-based plan

W4dCycleMultiTexturePlan::W4dCycleMultiTexturePlan(const CtlCountedPtr<Frames>& frames, std::uint32_t frameOffset,
                                                   const double& duration, std::uint32_t framesPerStep,
                                                   std::uint32_t maxLOD)
    : W4dMaterialPlan(duration, maxLOD), frameOffset_(frameOffset), framesPerStep_(std::max(framesPerStep, 1u))
{
    levels_.push_back(frames);
}

W4dCycleMultiTexturePlan::~W4dCycleMultiTexturePlan() = default;

const CtlCountedPtr<RenMaterialVec>& W4dCycleMultiTexturePlan::materials(const double&, std::uint32_t lod)
{
    const Frames& frames = *levels_[lod];
    const std::uint64_t k = frames.size();
    const std::uint64_t frame = W4dManager::instance().frameNumber();
    // The local time plays no part. With 4 frames and 3 per step, frame 17 at offset 0 gives 17 %
    // 12 = 5 and 5 / 3 = 1. The constructor raises framesPerStep_ to at least 1, and frames must
    // not be empty, or the remainder would be by zero.
    const std::uint64_t shown = ((frame + frameOffset_) % (std::uint64_t(framesPerStep_) * k)) / framesPerStep_;
    return frames[shown];
}

// Frame-based cycle data

W4dCycleTextureData::W4dCycleTextureData(const string& rootName, std::uint32_t first, std::uint32_t last,
                                         std::uint32_t hold)
    : rootName_(rootName), first_(first), last_(last), hold_(hold)
{
}

W4dCycleTextureData::~W4dCycleTextureData() = default;

void W4dCycleTextureData::textures(ctl_vector<RenTexture>* pTextures) const
{
    w4dAppendCycleTextures(rootName_, first_, last_, pTextures);
}

// Measured in frames: textures 3 to 6, each held for 2, give 4 * 2 = 8. A reversed range or a hold
// of 0 gives 0, which frameCount and apply take as an entry to leave out.
std::uint64_t W4dCycleTextureData::cycleLength() const
{
    return last_ < first_ ? 0 : (std::uint64_t(last_) - first_ + 1) * hold_;
}

void perWrite(PerOstream& out, const W4dCycleTextureData& data)
{
    out << data.rootName_ << data.first_ << data.last_ << data.hold_;
}

void perRead(PerIstream& in, W4dCycleTextureData& data)
{
    in >> data.rootName_ >> data.first_ >> data.last_ >> data.hold_;
}

W4dCycleMultiTextureData::W4dCycleMultiTextureData(const double& length, std::size_t expectedEntries)
    : length_(length)
{
    entries_.setPendingReserve(expectedEntries);
}

W4dCycleMultiTextureData::W4dCycleMultiTextureData(PerConstructor constructor) : W4dAnimationData(constructor) {}

W4dCycleMultiTextureData::~W4dCycleMultiTextureData()
{
    w4dimpl::deleteAll(entries_);
}

void W4dCycleMultiTextureData::add(W4dCycleTextureData* pEntry)
{
    entries_.push_back(pEntry);
}

// Up to the cap, gives a common multiple of the nonzero cycle lengths, so that the sequences end
// together when the plan starts over. A length that divides a later one is skipped: 4, 8 and 6
// give 8 * 6 = 48, which need not be the least multiple, here 24. Without such lengths the result
// is 1.
std::uint64_t W4dCycleMultiTextureData::frameCount() const
{
    std::uint64_t frames = 1;
    for (std::size_t k = 0; k < entries_.size(); ++k)
    {
        const std::uint64_t length = entries_[k]->cycleLength();
        if (length == 0)
            continue;
        bool laterMultiple = false;
        // Looking at later entries alone keeps one of two equal lengths: the first gives way to
        // the second. If earlier entries counted too, both would be dropped.
        for (std::size_t later = k + 1; later < entries_.size() && !laterMultiple; ++later)
        {
            const std::uint64_t other = entries_[later]->cycleLength();
            laterMultiple = other != 0 && other % length == 0;
        }
        // The cap keeps the product from growing on, yet leaves it above MAX_FRAMES, which is what
        // apply tests.
        if (!laterMultiple)
            frames = std::min(frames * length, MAX_FRAMES + 1);
    }
    return frames;
}

void W4dCycleMultiTextureData::apply(W4dEntity* pEntity, const double& startTime, std::uint32_t repetitions,
                                     std::uint32_t animationId)
{
    if (pEntity->hasPhysicalObject() && pEntity->physicalObject()->nLevels() > 0)
    {
        const std::uint64_t nFrames = frameCount();
        // Each frame becomes a material list of its own, so the count is limited. Over the limit
        // nothing is queued on this entity, but the links are still served below.
        if (nFrames > MAX_FRAMES)
        {
            utlReportInformation("A texture cycle of more than 4096 frames is not played.\n");
        }
        else
        {
            ctl_vector<ctl_vector<RenTexture>> lists(entries_.size());
            for (std::size_t k = 0; k < entries_.size(); ++k)
                entries_[k]->textures(&lists[k]);

            const CtlCountedPtr<RenMaterialVec> set = pEntity->physicalObject()->materials(0);
            const std::size_t m = set.isSet() ? set->size() : 0;
            constexpr std::uint32_t NONE = 9999;
            ctl_vector<std::uint32_t> starts(m, NONE);
            ctl_vector<std::uint32_t> entryOf(m, NONE);
            // The search runs through the entries to the end, so when two of them hold a
            // material's texture, the later one wins. Leaving out length 0 also matters for a hold
            // of 0, whose cycle would make the remainder below one by zero.
            for (std::size_t k = 0; k < entries_.size(); ++k)
            {
                // An entry of length 0 is left out: its materials keep their texture.
                if (entries_[k]->cycleLength() == 0)
                    continue;
                for (std::size_t i = 0; i < m; ++i)
                {
                    std::uint32_t position = 0;
                    if (positionIn(lists[k], (*set)[i].texture(), &position))
                    {
                        starts[i] = position;
                        entryOf[i] = static_cast<std::uint32_t>(k);
                    }
                }
            }

            CtlCountedPtr<W4dCycleMultiTexturePlan::Frames> frames(new W4dCycleMultiTexturePlan::Frames());
            frames->reserve(nFrames);
            for (std::uint64_t f = 0; f < nFrames; ++f)
            {
                CtlCountedPtr<RenMaterialVec> materials(new RenMaterialVec(m));
                for (std::size_t i = 0; i < m; ++i)
                {
                    // A material that matched no entry goes into the frame as this plain copy, so
                    // each list is complete and keeps the order of the object's materials.
                    RenMaterial material((*set)[i]);
                    if (starts[i] != NONE && entryOf[i] != NONE)
                    {
                        const ctl_vector<RenTexture>& list = lists[entryOf[i]];
                        const std::uint64_t hold = entries_[entryOf[i]]->hold();
                        const std::uint64_t cycle = hold * list.size();
                        const std::uint64_t position = ((starts[i] + f) % cycle) / hold;
                        material.makeUnique();
                        material.setTexture(list[position]);
                    }
                    materials->push_back(material);
                }
                frames->push_back(materials);
            }
            // One frame per step, because the hold is already worked into the frames. The maximum
            // level is 0, since the lists were built from materials(0) alone.
            pEntity->entityPlan().materialPlan(
                W4dEntityPlan::MaterialPlanPtr(new W4dCycleMultiTexturePlan(frames, 0, length_, 1, 0)), startTime,
                repetitions, animationId);
        }
    }
    applyToLinks(pEntity, startTime, repetitions, animationId);
}

void perWrite(PerOstream& out, const W4dCycleMultiTextureData& data)
{
    // The base part goes through writeBaseFields here, while the time-based data streams its base
    // class with the << operator. perRead mirrors this with readBaseFields, so the two must change
    // together.
    data.writeBaseFields(out);
    w4dimpl::writeOwnedPVector(out, data.entries_);
    out << data.length_;
}

void perRead(PerIstream& in, W4dCycleMultiTextureData& data)
{
    data.readBaseFields(in);
    w4dimpl::readOwnedPVector(in, data.entries_);
    in >> data.length_;
}
