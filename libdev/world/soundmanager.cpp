/*
 * Schedules sounds against world time and decides which of them hold a sample. The play methods
 * pick a sample from an entry and put a W4dSoundInstance on the waiting list; update moves it to
 * the active list when it is due, and deletes it once its end time has passed. updateListener
 * stores the pose from which update measures priorities, so it belongs before update in a frame.
 * Sounds point to entries of the definition tables, and the tables are built over the device,
 * which fixes the order in which these are deleted.
 */
#include "world/soundmanager.hpp"

#include "base/debugprint.hpp"
#include "containers/vector.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "maths/vec3.hpp"
#include "sound/device.hpp"
#include "sound/listener.hpp"
#include "sound/samplesource.hpp"
#include "sound/sound.hpp"
#include "sound/sounddata.hpp"
#include "sound/soundentry.hpp"
#include "sound/soundtable.hpp"
#include "system/pathname.hpp"
#include "utility/textutilities.hpp"
#include "world/entity.hpp"
#include "world/impl/soundinstance.hpp"
#include "world/manager.hpp"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>

namespace
{
// The function-local static is made on the first call and holds null until w4dCreateSoundManager
// fills it; exists() tests for that null.
std::unique_ptr<W4dSoundManager>& theManager()
{
    // Deleted at process exit, with every sound, table and the device.
    static std::unique_ptr<W4dSoundManager> pManager;
    return pManager;
}
} // namespace

class W4dSoundManagerImpl
{
public:
    using Sounds = ctl_vector<W4dSoundInstance*>;

    struct DefinitionFile
    {
        SysPathName path;
        std::unique_ptr<SndSoundTable> pTable;
    };

    explicit W4dSoundManagerImpl(std::unique_ptr<SndDevice> pDevice) : pDevice_(std::move(pDevice)) {}
    // Sounds go first because they point to entries of the tables, and the tables go before the
    // device they were built with. pDevice_ is the first member declared, so it is destroyed last.
    ~W4dSoundManagerImpl()
    {
        clear();
        files_.clear();
    }

    void clear()
    {
        for (W4dSoundInstance* pSound : active_)
            delete pSound;
        for (W4dSoundInstance* pSound : waiting_)
            delete pSound;
        active_.clear();
        waiting_.clear();
    }

    // Every sound, active or waiting, for which the test holds.
    template <class Test, class Act>
    void forSounds(Test test, Act act)
    {
        // The action must not add or remove sounds, since the lists are being iterated while it
        // runs.
        for (Sounds* pList : {&active_, &waiting_})
            for (W4dSoundInstance* pSound : *pList)
                if (test(*pSound))
                    act(*pSound);
    }

    template <class Test>
    void deleteSounds(Test test)
    {
        // Walks each list backwards: erasing index i shifts only elements already tested, so none
        // is skipped.
        for (Sounds* pList : {&active_, &waiting_})
            for (std::size_t i = pList->size(); i-- > 0;)
                if (test(*(*pList)[i]))
                {
                    delete (*pList)[i];
                    pList->erase(pList->begin() + static_cast<std::ptrdiff_t>(i));
                }
    }

    // Returns the length whether or not a sound was queued. With 3 repetitions of a sample of
    // length 2 and a start time of 10, the end is 16: at world time 15 the sound is queued, at 16
    // it is not, and both calls return 6. Even a sound that is due at once goes to the waiting
    // list and gets its sample in a later update. Without an entity, animationId is not used.
    double schedule(W4dEntity* pEntity, SndSoundEntry* pEntry, const double& startTime, std::uint32_t repetitions,
                    std::uint32_t animationId, SndSampleSource* pSource)
    {
        const double length = repetitions * static_cast<double>(pSource->data().duration());
        if (startTime + length > W4dManager::instance().time())
            waiting_.push_back(pEntity ? new W4dSoundInstance(pEntity, pEntry, pSource, startTime, repetitions,
                                                              animationId)
                                       : new W4dSoundInstance(pEntry, pSource, startTime, repetitions));
        return length;
    }

    std::unique_ptr<SndDevice> pDevice_;
    std::vector<DefinitionFile> files_;
    // Highest priority first.
    Sounds active_;
    // In the order added.
    Sounds waiting_;
    std::uint32_t maxActive_ = 16;
    float minEarHeight_ = 0.0f;
    float maxEarHeight_ = 0.0f;
    float nearEarDistance_ = 0.0f;
    float farEarDistance_ = 0.0f;
    MexPoint3d ear_;
    MexTransform3d listener_;
    MexPoint3d earTarget_;
    float cameraDistance_ = 0.0f;
    bool earModel_ = false;
};

void w4dCreateSoundManager(std::unique_ptr<SndDevice> pDevice)
{
    // If a manager already exists, the device passed in is destroyed along with the parameter.
    std::unique_ptr<W4dSoundManager>& pManager = theManager();
    if (!pManager)
        pManager.reset(new W4dSoundManager(std::move(pDevice)));
}

bool W4dSoundManager::exists()
{
    return theManager() != nullptr;
}

W4dSoundManager& W4dSoundManager::instance()
{
    // Dereferences without a test, so a caller that may run before w4dCreateSoundManager has to
    // ask exists() first.
    return *theManager();
}

W4dSoundManager::W4dSoundManager(std::unique_ptr<SndDevice> pDevice)
    : pImpl_(new W4dSoundManagerImpl(std::move(pDevice)))
{
}

W4dSoundManager::~W4dSoundManager()
{
    delete pImpl_;
}

void W4dSoundManager::readDefinitions(const SysPathName& path)
{
    auto pTable = std::make_unique<SndSoundTable>(*pImpl_->pDevice_);
    // The table is kept only if the read succeeds; otherwise the local pointer deletes it. Reading
    // one path twice gives two entries, and unloadDefinitions takes away the earlier one first.
    if (readSoundDefinitions(path, *pTable))
        pImpl_->files_.push_back({path, std::move(pTable)});
}

void W4dSoundManager::unloadDefinitions(const SysPathName& path)
{
    auto& files = pImpl_->files_;
    const auto it = std::find_if(files.begin(), files.end(),
                                 [&path](const W4dSoundManagerImpl::DefinitionFile& file) { return file.path == path; });
    if (it == files.end())
        return;
    const SndSoundTable* pTable = it->pTable.get();
    // Must come before the erase: the sounds point to entries of this table, and the test itself
    // reads the entry to find its table.
    pImpl_->deleteSounds([pTable](const W4dSoundInstance& sound) { return &sound.entry()->table() == pTable; });
    files.erase(it);
}

SndSoundEntry* W4dSoundManager::findSound(const char* name) const
{
    // Files are searched in the order they were loaded, so for a name defined twice the earlier
    // file wins.
    for (const W4dSoundManagerImpl::DefinitionFile& file : pImpl_->files_)
        if (SndSoundEntry* pEntry = file.pTable->find(name))
            return pEntry;
    if (name != nullptr && *name != '\0')
    {
        // Lower-casing makes "Door" and "door" share one key and one message. A null or empty name
        // gives no warning.
        string key(name);
        utlToLower(key);
        sndWarnOnce("sound " + key, "The sound '" + key + "' is asked for but no loaded sound definition file defines it; it plays nothing");
    }
    return nullptr;
}

double W4dSoundManager::play(W4dEntity* pEntity, SndSoundEntry* pEntry, const double& startTime,
                             std::uint32_t repetitions, std::uint32_t animationId)
{
    // A null entry and an entry that yields no sample end alike: nothing is queued and the covered
    // length is 0.
    SndSampleSource* pSource = pEntry ? pEntry->pickSample() : nullptr;
    if (!pSource)
        return 0.0;
    return pImpl_->schedule(pEntity, pEntry, startTime, repetitions, animationId, pSource);
}

double W4dSoundManager::playForDuration(W4dEntity* pEntity, SndSoundEntry* pEntry, const double& startTime,
                                        const double& wantedLength, std::uint32_t animationId)
{
    SndSampleSource* pSource = pEntry ? pEntry->pickSample() : nullptr;
    if (!pSource)
        return 0.0;
    const double d = pSource->data().duration();
    // A sample without length covers nothing however often it repeats.
    std::uint32_t repetitions = 1;
    // Rounds up, so the sound may run past the wanted length: a sample of length 2 for a wanted
    // length of 5 gives ceil(2.5) = 3 repetitions and covers 6. A sample at least as long as
    // wanted plays once.
    if (d > 0.0 && d < wantedLength)
        repetitions = static_cast<std::uint32_t>(std::ceil(wantedLength / d));
    return pImpl_->schedule(pEntity, pEntry, startTime, repetitions, animationId, pSource);
}

double W4dSoundManager::play2d(SndSoundEntry* pEntry, const double& startTime)
{
    SndSampleSource* pSource = pEntry ? pEntry->pickSample() : nullptr;
    if (!pSource)
        return 0.0;
    // The null entity makes schedule take the constructor without one, which does not receive the
    // animation id.
    return pImpl_->schedule(nullptr, pEntry, startTime, 1, W4dSoundInstance::NO_ANIMATION, pSource);
}

void W4dSoundManager::stop(W4dEntity* pEntity)
{
    const double now = W4dManager::instance().time();
    // Stopping leaves the sounds on their lists; update deletes them when their end time has
    // passed.
    pImpl_->forSounds(
        [pEntity](const W4dSoundInstance& sound) {
            return sound.mode() == W4dSoundInstance::ENTITY_SOUND && sound.pEntity() == pEntity;
        },
        [now](W4dSoundInstance& sound) { sound.stop(now); });
}

void W4dSoundManager::stop(W4dEntity* pEntity, std::uint32_t animationId)
{
    const double now = W4dManager::instance().time();
    pImpl_->forSounds(
        [pEntity, animationId](const W4dSoundInstance& sound) {
            return sound.mode() == W4dSoundInstance::ENTITY_SOUND && sound.pEntity() == pEntity &&
                   sound.animationId() == animationId;
        },
        [now](W4dSoundInstance& sound) { sound.stop(now); });
}

void W4dSoundManager::remove(W4dEntity* pEntity, std::uint32_t animationId)
{
    // Unlike stop, this deletes the matching sounds at once, so pointers to them are invalid
    // afterwards.
    pImpl_->deleteSounds([pEntity, animationId](const W4dSoundInstance& sound) {
        return sound.mode() == W4dSoundInstance::ENTITY_SOUND && sound.pEntity() == pEntity &&
               sound.animationId() == animationId;
    });
}

void W4dSoundManager::stopAll()
{
    const double now = W4dManager::instance().time();
    pImpl_->forSounds([](const W4dSoundInstance&) { return true; },
                      [now](W4dSoundInstance& sound) { sound.stop(now); });
}

void W4dSoundManager::clearAll()
{
    // Deletes the sounds immediately, where stopAll only stops them. The definition tables stay
    // loaded, so entries from findSound remain usable.
    pImpl_->clear();
}

void W4dSoundManager::dropEntity(W4dEntity* pEntity)
{
    const double now = W4dManager::instance().time();
    pImpl_->forSounds(
        [pEntity](const W4dSoundInstance& sound) {
            return sound.mode() == W4dSoundInstance::ENTITY_SOUND && sound.pEntity() == pEntity;
        },
        [now](W4dSoundInstance& sound) {
            // A stopped sound stays on its list until its end time, and update keeps working with
            // it. It is therefore detached as well, so that it no longer depends on the entity.
            sound.detachFromEntity();
            sound.stop(now);
        });
}

void W4dSoundManager::useEarModel(bool on)
{
    pImpl_->earModel_ = on;
}

bool W4dSoundManager::usesEarModel() const
{
    return pImpl_->earModel_;
}

void W4dSoundManager::minEarHeight(float height)
{
    pImpl_->minEarHeight_ = height;
}

void W4dSoundManager::maxEarHeight(float height)
{
    pImpl_->maxEarHeight_ = height;
}

void W4dSoundManager::nearEarDistance(float distance)
{
    pImpl_->nearEarDistance_ = distance;
}

void W4dSoundManager::farEarDistance(float distance)
{
    pImpl_->farEarDistance_ = distance;
}

void W4dSoundManager::earTarget(const MexPoint3d& target, float cameraDistance)
{
    pImpl_->earTarget_ = target;
    pImpl_->cameraDistance_ = cameraDistance;
}

void W4dSoundManager::updateListener(const W4dEntity& camera)
{
    W4dSoundManagerImpl& impl = *pImpl_;
    // Takes the whole camera pose. The ear model below replaces just the position, so the
    // orientation still comes from the camera.
    impl.listener_ = camera.globalTransform();
    if (impl.earModel_)
    {
        // Blends the ear height by camera distance. With near 10, far 30 and a distance of 15, f
        // is 0.25; heights of 2 and 10 then give 0.75 * 2 + 0.25 * 10 = 4. The clamp keeps the
        // height between the two limits for nearer or farther cameras.
        const float range = impl.farEarDistance_ - impl.nearEarDistance_;
        // Equal distances: the ear is low up to them and high beyond.
        float f = range > 0.0f ? (impl.cameraDistance_ - impl.nearEarDistance_) / range
                               : (impl.cameraDistance_ > impl.nearEarDistance_ ? 1.0f : 0.0f);
        f = std::clamp(f, 0.0f, 1.0f);
        const float height = (1.0f - f) * impl.minEarHeight_ + f * impl.maxEarHeight_;
        // The height is added to the target's own z, so it is relative to the target and not to
        // the world's origin.
        impl.ear_ = MexPoint3d(impl.earTarget_.x(), impl.earTarget_.y(), impl.earTarget_.z() + height);
        impl.listener_.setPosition(impl.ear_);
    }
    else
        impl.ear_ = impl.listener_.position();
    // SndSourceManager::update reads this position back from the device to find the sources in
    // reach.
    SndListener& listener = impl.pDevice_->listener();
    listener.setPosition(impl.listener_.position());
    SndListenerPose pose;
    // The listener faces along the transform's x axis, with its z axis as up.
    impl.listener_.xBasis(pose.face);
    impl.listener_.zBasis(pose.up);
    listener.setOrientation(pose);
}

void W4dSoundManager::update()
{
    W4dSoundManagerImpl& impl = *pImpl_;
    const double now = W4dManager::instance().time();
    const MexPoint3d listener = impl.listener_.position();
    auto& active = impl.active_;
    auto& waiting = impl.waiting_;

    if (!active.empty())
    {
        // Ended sounds go first, so that their places are free when the waiting sounds are looked
        // at.
        for (std::size_t i = active.size(); i-- > 0;)
            if (active[i]->endTime() <= now)
            {
                delete active[i];
                active.erase(active.begin() + static_cast<std::ptrdiff_t>(i));
            }
        // The listener may have moved since the last update, so priorities are computed afresh
        // before sorting.
        for (W4dSoundInstance* pSound : active)
            pSound->updatePriority(listener);
        // Sorts by descending priority. The code below relies on this: back() is the lowest, and a
        // new sound is inserted at the first lower one.
        for (std::size_t i = 0; i < active.size(); ++i)
            for (std::size_t j = i + 1; j < active.size(); ++j)
                if (active[j]->priority() > active[i]->priority())
                    std::swap(active[i], active[j]);
    }

    if (!waiting.empty() && active.size() < impl.maxActive_)
    {
        float lowest = active.empty() ? -1.0f : active.back()->priority();
        for (std::size_t i = 0; i < waiting.size();)
        {
            W4dSoundInstance* pSound = waiting[i];
            if (pSound->startTime() > now)
            {
                ++i;
                continue;
            }
            // A sound can run out while it waits; it is then dropped without having been given a
            // sample here.
            if (pSound->endTime() <= now)
            {
                delete pSound;
                waiting.erase(waiting.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            pSound->updatePriority(listener);
            // acquireSample comes last, so a sample is requested only for a sound that would be
            // admitted. If it fails, the sound stays waiting and is tried again later.
            if ((active.size() < impl.maxActive_ || pSound->priority() > lowest) && pSound->acquireSample())
            {
                // The erase moves the next waiting sound to index i, so i is not advanced on this
                // path.
                waiting.erase(waiting.begin() + static_cast<std::ptrdiff_t>(i));
                const auto at = std::find_if(active.begin(), active.end(), [pSound](const W4dSoundInstance* pOther) {
                    return pOther->priority() < pSound->priority();
                });
                active.insert(at, pSound);
                // The newcomer has outranked the last sound, which gives up its place. If its
                // sample is released with success it waits again, otherwise it is deleted. Pushed
                // to the end, it is met again in this loop, but its priority is not above the new
                // lowest, so the two do not keep changing places.
                if (active.size() > impl.maxActive_)
                {
                    W4dSoundInstance* pDisplaced = active.back();
                    active.pop_back();
                    if (pDisplaced->releaseSample())
                        waiting.push_back(pDisplaced);
                    else
                        delete pDisplaced;
                }
                lowest = active.back()->priority();
                continue;
            }
            ++i;
        }
    }

    // Runs after the list is settled, so sounds admitted in this update are positioned in the same
    // frame.
    for (W4dSoundInstance* pSound : active)
        pSound->update3d(now);
}

SndDevice& W4dSoundManager::device() const
{
    return *pImpl_->pDevice_;
}

std::size_t W4dSoundManager::nActive() const
{
    return pImpl_->active_.size();
}

std::size_t W4dSoundManager::nWaiting() const
{
    return pImpl_->waiting_.size();
}

std::ostream& operator<<(std::ostream& out, const W4dSoundManager& manager)
{
    baseWriteDebugStart(out, "W4dSoundManager", &manager);
    out << "files " << manager.pImpl_->files_.size() << " active " << manager.nActive() << " waiting "
        << manager.nWaiting() << " ear " << manager.pImpl_->ear_ << '\n';
    baseWriteDebugEnd(out, "W4dSoundManager", &manager);
    return out;
}
