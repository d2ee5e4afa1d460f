/*
 * Keeps what a whole entity tree shares: its lights, its domain count and the register of timed
 * attachments. addLight and removeLight keep the light lists and the device in step. For each
 * scene render prepareLights culls the lights, cuts them to the device's limit and switches them
 * by scope; during the walk switchDynamicLightsFor then adjusts the dynamic ones for each entity
 * about to be drawn. The statistics are filled along the way and do nothing when the device has
 * none. The timed register is swept separately, at most once for each world time.
 */
#include "world/root.hpp"

#include "base/debugprint.hpp"
#include "maths/sphere3d.hpp"
#include "maths/transform3d.hpp"
#include "persistence/persistence.hpp"
#include "persistence/pvector.hpp"
#include "render/boundingvolume.hpp"
#include "render/device.hpp"
#include "render/light.hpp"
#include "render/statistics.hpp"
#include "world/camera.hpp"
#include "world/domain.hpp"
#include "world/impl/entityimpl.hpp"
#include "world/impl/lightimpl.hpp"
#include "world/light.hpp"
#include "world/manager.hpp"
#include "world/scenemanager.hpp"
#include "world/timedattachments.hpp"
#include "world/viewvolume.hpp"

#include <algorithm>
#include <ostream>

namespace
{
// Null without a scene manager; addLight and removeLight then change only the root's own lists.
RenDevice* worldDevice()
{
    W4dSceneManager* pManager = W4dManager::instance().sceneManager();
    return pManager ? pManager->pDevice() : nullptr;
}

// The values index both statistics_ and the labels in makeLightStatistics, so the two orders must
// stay the same.
enum Statistic
{
    GLOBAL_USED = 0,
    GLOBAL_TOTAL = 1,
    LOCAL_USED = 2,
    LOCAL_TOTAL = 3,
    DYNAMIC_USED = 4,
    DYNAMIC_TOTAL = 5,
    CULLED = 6,
    ALL = 7
};
} // namespace

W4dRoot::W4dRoot(std::int32_t id) : W4dEntity(), id_(id)
{
    setFlag(W4dEntityImpl::ROOT_FLAG, true);
    lights_.setPendingReserve(4);
    dynamicLights_.setPendingReserve(4);
}

W4dRoot::W4dRoot(PerConstructor constructor) : W4dEntity(constructor)
{
}

W4dRoot::~W4dRoot()
{
    // Last first; each light's destructor takes it from the lists.
    while (!lights_.empty())
    {
        // The light is popped here only if its destructor left it last in the list. Without that,
        // the loop would meet the deleted light again. The pointer is only compared after the
        // delete, not followed.
        W4dLight* pLight = lights_.back();
        delete pLight;
        if (!lights_.empty() && lights_.back() == pLight)
            lights_.pop_back();
    }
    // The trackers outlive the register, so they are told to forget the root before it is deleted.
    if (pTimedChildren_)
        for (W4dTimedAttachments* pTracker : *pTimedChildren_)
            pTracker->forgetRoot();
    delete pTimedChildren_;
    pTimedChildren_ = nullptr;
    // The domains deleted with the subtree find no root to count them out of.
    if (hasImplementation())
        setFlag(W4dEntityImpl::ROOT_FLAG, false);
}

void W4dRoot::forgetLights()
{
    // With lights_ empty, the destructor's loop finds no light to delete.
    lights_.clear();
    dynamicLights_.clear();
}

void W4dRoot::addToDomainCount(std::int32_t n)
{
    // n may be negative, so the sum is made in signed numbers: a count of 3 with n of -1 becomes
    // 2.
    domainCount_ = static_cast<std::uint32_t>(static_cast<std::int32_t>(domainCount_) + n);
}

W4dRoot::TimedChildRegister& W4dRoot::timedChildRegister()
{
    if (!pTimedChildren_)
    {
        pTimedChildren_ = new TimedChildRegister();
        pTimedChildren_->setPendingReserve(64);
    }
    return *pTimedChildren_;
}

void W4dRoot::debugPrint(std::ostream& out) const
{
    out << "Start W4dRoot ";
    baseWriteAddress(out, this);
    out << "\nid " << id_ << " domains " << domainCount_ << '\n';
    out << "End   W4dRoot ";
    baseWriteAddress(out, this);
    out << '\n';
}

void perWrite(PerOstream& out, const W4dRoot& root)
{
    // The base entity goes first, and the fields follow in the order perRead takes them, reserved
    // ones included. The terrain query, domain finder, timed register and statistics are not
    // written.
    out << static_cast<const W4dEntity&>(root);
    out << root.id_ << root.reserved_ << root.domainCount_ << root.dynamicLightsByDomain_;
    out << root.lights_;
    out << root.dynamicLights_;
    out << root.reserved1_ << root.reserved2_ << root.reserved3_;
}

void perRead(PerIstream& in, W4dRoot& root)
{
    in >> static_cast<W4dEntity&>(root);
    in >> root.id_ >> root.reserved_ >> root.domainCount_ >> root.dynamicLightsByDomain_;
    in >> root.lights_;
    in >> root.dynamicLights_;
    in >> root.reserved1_ >> root.reserved2_ >> root.reserved3_;
}

void W4dRoot::sweepTimedChildren()
{
    if (!pTimedChildren_)
        return;
    const double now = W4dManager::instance().time();
    // A second call at the same world time returns at once. As lastSweep_ starts at 0, a sweep at
    // time 0 does nothing either.
    if (now == lastSweep_)
        return;
    lastSweep_ = now;
    TimedChildRegister& trackers = *pTimedChildren_;
    // Runs from the back, because trackers leave the register during the sweep and removing one
    // does not shift those still to come.
    for (std::size_t i = trackers.size(); i-- > 0;)
    {
        // More than one tracker may go in a single step. If handling index 4 leaves three
        // trackers, index 3 is skipped and the sweep goes on at 2.
        if (i >= trackers.size())
            continue;
        W4dTimedAttachments* pTracker = trackers[i];
        if (!pTracker->update())
            continue;
        // The tracker leaves the register as it goes.
        W4dEntityImpl& impl = pTracker->owner().entityImpl();
        // The tracker its owner still holds is cleared through the owner, so that no pointer to it
        // stays there. One the owner does not hold is erased and deleted here.
        if (impl.pTimedAttachments_ == pTracker)
            impl.clearTimedAttachments();
        else
        {
            trackers.erase(trackers.begin() + std::ptrdiff_t(i));
            delete pTracker;
        }
    }
}

void W4dRoot::addLight(W4dLight* pLight)
{
    lights_.push_back(pLight);
    if (RenDevice* pDevice = worldDevice())
        pDevice->addLight(&pLight->renLight());
    // Dynamic lights are in both lists: lights_ holds every scope, while dynamicLights_ keeps the
    // implementations for the test made per entity.
    if (pLight->scope() == W4dLight::DYNAMIC)
        dynamicLights_.push_back(&pLight->lightImpl());
}

void W4dRoot::removeLight(W4dLight* pLight)
{
    // Searched whatever the light's scope is now, so a light that was dynamic when added is still
    // found.
    const auto dynamic = std::find(dynamicLights_.begin(), dynamicLights_.end(), &pLight->lightImpl());
    if (dynamic != dynamicLights_.end())
        dynamicLights_.erase(dynamic);
    const auto it = std::find(lights_.begin(), lights_.end(), pLight);
    // A light that is not listed leaves the device untouched, so a repeated removal has no effect
    // there.
    if (it == lights_.end())
        return;
    lights_.erase(it);
    if (RenDevice* pDevice = worldDevice())
        pDevice->removeLight(&pLight->renLight());
}

void W4dRoot::makeLightStatistics(RenDevice& device)
{
    // Set before the test, so a device without statistics is asked only once. The accumulators
    // then stay null and addStatistic ignores its calls.
    statisticsMade_ = true;
    RenStatistics* pStatistics = device.statistics();
    if (!pStatistics)
        return;
    // The labels join into one line in the order of Statistic: used then total for each scope,
    // then culled and the overall count.
    static const char* const labels[8] = {"Lights (used/total): global %.0f/", "%.0f, ", "local %.0f/", "%.0f, ",
                                          "dynamic %.0f/", "%.0f, ", "culled=%.0f/", "%.0f\n"};
    for (int i = 0; i < 8; ++i)
        statistics_[i] = std::make_unique<RenTimeAccumulator>(*pStatistics, labels[i], 1.0, 0);
}

void W4dRoot::addStatistic(int index, double amount)
{
    if (statistics_[index])
        statistics_[index]->add(amount);
}

void W4dRoot::prepareLights(RenDevice& device, const W4dCamera* pCamera)
{
    if (!statisticsMade_)
        makeLightStatistics(device);

    std::uint32_t count = 0;
    for (W4dLight* pLight : lights_)
    {
        addStatistic(ALL, 1);
        // Clears what the last render left behind, both from the culling here and from
        // switchDynamicLightsFor.
        pLight->setCulled(false);
        if (pCamera && pLight->isBounded())
        {
            // The centre is a copy, since the transform changes it in place. The view volume is
            // tested in the camera's own frame.
            MexPoint3d centre = pLight->boundingVolume().centre();
            pCamera->globalTransform().transformInverse(centre);
            if (pCamera->viewVolume().sphereTest(centre, pLight->boundingVolume().radius()) == W4dViewVolume::OUTSIDE)
            {
                pLight->setCulled(true);
                addStatistic(CULLED, 1);
            }
        }
        // Only enabled lights that survived the culling count towards the device's limit.
        if (pLight->isEnabled() && !pLight->isCulled())
            ++count;
    }

    // A limit of 0 means no limit. With a limit of 8 and 10 lights counted, the two least
    // important are culled.
    const std::uint32_t limit = device.maxLights();
    if (limit != 0 && count > limit)
    {
        ctl_pvector<W4dLight> candidates;
        candidates.reserve(count);
        for (W4dLight* pLight : lights_)
            if (pLight->isEnabled() && !pLight->isCulled())
                candidates.push_back(pLight);
        // The stable sort keeps lights of equal importance in list order, so the choice between
        // them does not change from frame to frame while the list stays the same.
        std::stable_sort(candidates.begin(), candidates.end(),
                         [](const W4dLight* a, const W4dLight* b) { return a->importance() > b->importance(); });
        for (std::size_t i = limit; i < candidates.size(); ++i)
            candidates[i]->setCulled(true);
    }

    // Runs after the culling, so that each light's culled mark is settled before it is switched by
    // scope.
    for (W4dLight* pLight : lights_)
    {
        switch (pLight->scope())
        {
        case W4dLight::GLOBAL:
            pLight->refresh();
            pLight->switchOn();
            addStatistic(GLOBAL_TOTAL, 1);
            break;
        case W4dLight::LOCAL:
            // Local lights start the frame off; the render pass switches them on through the light
            // lists of the entities it walks.
            pLight->switchOff();
            addStatistic(LOCAL_TOTAL, 1);
            break;
        case W4dLight::DYNAMIC:
            pLight->refresh();
            // When lights are not handled by domain, a dynamic light is refreshed and its on or
            // off state is left as it is.
            if (!dynamicLightsByDomain_)
                break;
            // With no finder to place it, the light is switched on like a global one and counted
            // in the global total.
            if (!pDomainFinder_)
            {
                pLight->switchOn();
                addStatistic(GLOBAL_TOTAL, 1);
                break;
            }
            pLight->switchOff();
            addStatistic(DYNAMIC_TOTAL, 1);
            // The finder must run first, because the lit entities are rebuilt from the domains it
            // assigns. The old ones are cleared so that domains the light has left drop out.
            pDomainFinder_->assign(this, pLight);
            pLight->clearLitEntities();
            if (W4dDomain* pDomain = pLight->containingDomain())
                pLight->addLitEntity(pDomain);
            for (W4dDomain* pDomain : pLight->intersectingDomains())
                pLight->addLitEntity(pDomain);
            break;
        }
    }
}

void W4dRoot::switchDynamicLightsFor(const W4dEntity& entity)
{
    // An entity with neither an object nor a composite draws nothing itself, so the lights are
    // left alone.
    if (dynamicLights_.empty() || (!entity.hasPhysicalObject() && !entity.isComposite()))
        return;
    // The entity's sphere is local, so its centre is taken to world space to be compared with the
    // light's sphere.
    const RenBoundingVolume& volume = entity.boundingVolume();
    MexPoint3d centre = volume.sphere().centre();
    entity.globalTransform().transform(centre);
    const float radius = volume.sphere().radius();
    for (W4dLightImpl* pImpl : dynamicLights_)
    {
        // A light that is not effective keeps its culled mark.
        if (!pImpl->effective_)
            continue;
        W4dLight& light = *pImpl->pOwner_;
        if (light.isBounded())
        {
            const MexSphere3d& sphere = light.boundingVolume();
            // The light stays on while the spheres touch or overlap. With radii 10 and 2 it is
            // culled beyond a distance of 12, and at exactly 12 it still lights.
            light.setCulled(sphere.centre().euclideanDistance(centre) > sphere.radius() + radius);
        }
        else
            light.setCulled(false);
    }
}

void W4dRoot::countLightsForStatistics()
{
    // The slots are global, local and dynamic. The renderer lights' present state is counted, so
    // this must run before switchAllLightsOff.
    double used[3] = {0, 0, 0};
    for (W4dLight* pLight : lights_)
        if (pLight->renLight().isOn())
            used[pLight->scope() == W4dLight::LOCAL ? 1 : pLight->scope() == W4dLight::DYNAMIC ? 2 : 0] += 1;
    addStatistic(GLOBAL_USED, used[0]);
    addStatistic(LOCAL_USED, used[1]);
    addStatistic(DYNAMIC_USED, used[2]);
}

void W4dRoot::switchAllLightsOff()
{
    for (W4dLight* pLight : lights_)
        pLight->switchOff();
}
