// The casting of a spell: the can-cast tests (target kind, mana, range and cover, the indoor rule),
// the three casts up to the moment the spell reaches its target, their announcement, the payment
// and the cast effect.
//
// Clocks: the bursts after the first are delivery events (simulation time).

#include "game/logic/spells/ispellimpl.hpp"

#include "game/logic/spells/castinglink.hpp"
#include "game/logic/spells/ispelleffectormodule.hpp"
#include "game/logic/spells/spell.hpp"
#include "game/logic/spells/spellevents.hpp"
#include "game/logic/spells/summonmissile.hpp"
#include "game/logic/spells/wizard.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/corpse.hpp"
#include "game/logic/actors/projectileweapon.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/services/messagebroker.hpp"
#include "game/logic/services/network.hpp"

#include "game/data/spelldata.hpp"
#include "game/data/weapondata.hpp"
#include "maths/circle2d.hpp"
#include "maths/point2d.hpp"
#include "maths/transform3d.hpp"
#include "navigation/attackresult.hpp"
#include "navigation/target.hpp"
#include "network/network.hpp"
#include "render/boundingvolume.hpp"
#include "world/entity.hpp"

namespace
{
// Aim tolerance of a spell weapon's firing test.
constexpr float aimTolerance = 0.1f;
// How far a blocked flight may end from the aim point and still reach it (squared).
constexpr float blockedFlightReach2 = 1.0f;
// A cast point without a casting link: the actor's position raised by this much.
constexpr float castPointRaise = 1.0f;
// A summon spell's missile.
constexpr float summonSpeed = 10.0f;
constexpr float summonBurstHeight = 0.5f;
// The cast effect of a caster that is not a wizard: this far above its bounding box.
constexpr float castEffectRaise = 0.2f;

MexPoint3d positionOf(const VLLogActor& actor)
{
    MexPoint3d position;
    actor.position(&position);
    return position;
}

// The actor's casting link, else its position raised by 1.0.
MexPoint3d castingPointOf(const VLLogActor& actor)
{
    W4dEntity* pLink = nullptr;
    if (findCastingLink(actor, &pLink))
        return pLink->globalTransform().position();
    const MexPoint3d at = positionOf(actor);
    return MexPoint3d(at.x(), at.y(), at.z() + castPointRaise);
}

// Cast messages carry actor ids in 16 bits, so an id has to be at most 65535 to arrive unchanged.
std::uint16_t worldIdOf(const VLLogActor& actor)
{
    return static_cast<std::uint16_t>(actor.clientData());
}

// Where the cast effect of a caster that is not a wizard shows: above its bounding box.
MexPoint3d aboveCaster(const VLLogActor& caster)
{
    if (!caster.hasEntity())
        return castingPointOf(caster);
    const W4dEntity& entity = *caster.pEntity();
    // The point is built in the entity's local space, on its vertical axis above the box, and only
    // then moved into the world, so it follows the caster's position and rotation.
    MexPoint3d point(0.0f, 0.0f, entity.boundingVolume().box().maxCorner().z() + castEffectRaise);
    entity.globalTransform().transform(point);
    return point;
}
} // namespace

// The common check and range and cover.

VLLogCastResult VLLogISpellImpl::castCheck(const MexPoint3d& aimPoint, const VLLogActor* pTarget)
{
    // Without a caster there is nobody to pay or to measure from, so the check passes at once and
    // the module's location test is skipped as well.
    if (!pCaster_)
        return VLLogCastResult::SUCCEEDED;
    // Mana comes before range: a wizard who lacks mana gets NOT_ENOUGH_MANA even if the aim point
    // is also too far. Other cast modes and other casters skip this test.
    if (castMode_ == VLLogCastMode::WIZARD_PAYS && casterIsWizard() && !casterWizard().canAffordSpell(*this))
        return VLLogCastResult::NOT_ENOUGH_MANA;
    // Besides giving a result, this call sets pCastOrigin_, which castPoint and castAt read later.
    // The cast methods do not run the check themselves, so they launch from whatever origin the
    // last check left.
    const VLLogCastResult result = rangeAndCover(aimPoint, pTarget);
    if (result == VLLogCastResult::SUCCEEDED && pModule_ && !pModule_->canTargetLocation(aimPoint))
        return VLLogCastResult::NOT_CASTABLE_AT_THIS;
    return result;
}

VLLogCastResult VLLogISpellImpl::rangeAndCover(const MexPoint3d& aimPoint, const VLLogActor* pTarget)
{
    // Cleared first so that a launcher chosen for an earlier aim point cannot serve as the origin
    // of this one.
    pCastOrigin_ = nullptr;
    // Kept squared to compare with squared distances without a root: a range of 20 becomes 400.
    // Without spell data it is 0. Only spells without a weapon use it.
    const float squaredRange = pSpellData_ ? pSpellData_->rangeIfNonProjectile() * pSpellData_->rangeIfNonProjectile()
                                           : 0.0f;
    if (pWeapon_)
    {
        if (!pWeapon_->usableInCurrentMode())
            return VLLogCastResult::OUT_OF_RANGE;
        std::uint32_t blockerId = 0;
        MexPoint3d endPoint;
        std::int32_t code = pWeapon_->fireTestAtPoint(aimPoint, aimTolerance, &blockerId, &endPoint);
        // A blocker id of 0 counts as no blocker, so it never matches a target.
        bool hitsTarget = pTarget && blockerId != 0 && blockerId == pTarget->clientData();
        // A wizard whose own shot is not clear may cast through another launcher, so the wizard is
        // asked for the best one before the shot is judged.
        if (code != ATTACK_CLEAR && casterIsWizard())
        {
            VLLogActor* pLauncher = nullptr;
            W4dEntity* pHit = nullptr;
            MexPoint3d launcherEnd;
            const std::int32_t launcherCode =
                casterWizard().bestLauncherForPoint(aimPoint, &pLauncher, *pWeapon_, &pHit, &launcherEnd);
            // Attack codes are compared as ranks, higher being better. The launcher must be
            // strictly better; on a tie the wizard keeps the shot and pCastOrigin_ stays null.
            if (launcherCode > code && pLauncher)
            {
                code = launcherCode;
                endPoint = launcherEnd;
                // End point and hit must both come from the launcher's flight, or the switch below
                // would mix two different shots. This test reports the entity that was hit, hence
                // the pointer comparison in place of ids.
                hitsTarget = pTarget && pHit && pTarget->hasEntity() && pHit == pTarget->pEntity();
                pCastOrigin_ = pLauncher;
            }
        }
        switch (code)
        {
        case ATTACK_TOO_FAR:
            return VLLogCastResult::OUT_OF_RANGE;
        // An object in the way is no obstacle if it is the target itself; otherwise the distance
        // test below decides, as for other blocked flights.
        case ATTACK_BLOCKED_BY_OBJECT:
            if (hitsTarget)
                return VLLogCastResult::SUCCEEDED;
            [[fallthrough]];
        case ATTACK_BLOCKED:
            // The flight may stop up to 1.0 short. Ending 0.8 away gives 0.64 and succeeds; ending
            // 1.5 away gives 2.25 and counts as cover.
            return endPoint.sqrEuclideanDistance(aimPoint) > blockedFlightReach2 ? VLLogCastResult::BEHIND_COVER
                                                                                 : VLLogCastResult::SUCCEEDED;
        case ATTACK_BLOCKED_BY_ACTOR:
            // A spell aimed at the caster itself passes although an actor blocks the flight.
            // Without a target, as for corpses and locations, a blocking actor always means cover,
            // however near the flight came.
            return pTarget && (hitsTarget || pTarget == pCaster_) ? VLLogCastResult::SUCCEEDED
                                                                  : VLLogCastResult::BEHIND_COVER;
        default:
            return VLLogCastResult::SUCCEEDED;
        }
    }
    if (casterIsWizard())
    {
        VLLogActor* pOrigin = nullptr;
        // The wizard picks the origin as well as the result. A target id of 0 stands for no
        // target, and the origin is stored even if the test fails.
        const VLLogCastResult result =
            casterWizard().castOriginTest(aimPoint, squaredRange, &pOrigin, pTarget ? pTarget->clientData() : 0);
        pCastOrigin_ = pOrigin;
        return result;
    }
    // Measured in three dimensions from the actor's position; a point exactly at the range still
    // succeeds.
    return positionOf(*pCaster_).sqrEuclideanDistance(aimPoint) > squaredRange ? VLLogCastResult::OUT_OF_RANGE
                                                                               : VLLogCastResult::SUCCEEDED;
}

float VLLogISpellImpl::range() const
{
    // Same precedence as in rangeAndCover: a weapon's own range replaces the one in the spell
    // data.
    if (pWeapon_)
        return pWeapon_->weaponData().range();
    return pSpellData_ ? pSpellData_->rangeIfNonProjectile() : 0.0f;
}

// The caster's steps.

bool VLLogISpellImpl::announcesCast(CastKind kind) const
{
    // A remote copy stays silent, since announcing it would send the same cast out again. Casts at
    // an actor are announced for any caster, casts at a corpse or location only for a wizard.
    return announce_ && !remoteCopy_ && pCaster_ && pSpellData_ && (kind == CastKind::AT_ACTOR || casterIsWizard());
}

VLLogMessageBroker* VLLogISpellImpl::announcer(CastKind kind) const
{
    // A broker is handed out only when a caster and spell data are set, so callers that test it
    // for null may dereference spell.caster().
    return announcesCast(kind) ? VLLogNetwork::instance().sessionBroker() : nullptr;
}

MexPoint3d VLLogISpellImpl::castPoint() const
{
    // The launcher found by the last check comes first, then the wizard's cast link, then the
    // caster's own casting point. The last step dereferences pCaster_, so callers must have made
    // sure of a caster.
    if (pCastOrigin_)
        return castingPointOf(*pCastOrigin_);
    if (casterIsWizard() && casterWizard().hasCastLink())
        return casterWizard().castLink()->globalTransform().position();
    return castingPointOf(*pCaster_);
}

void VLLogISpellImpl::payAndShowCastEffect()
{
    if (!pCaster_ || !pSpellData_)
        return;
    // Payment stands before the visibility test, so a wizard pays even when the local race does
    // not see the effect.
    if (castMode_ == VLLogCastMode::WIZARD_PAYS && casterIsWizard())
        casterWizard().payForSpell(*this);
    if (!pSpellData_->hasCastEffect() ||
        !pCaster_->isSeenByRace(static_cast<VLPhysRace>(VLLogScenario::instance().localRace())))
        return;
    const MexPoint3d at = casterIsWizard() ? castPoint() : aboveCaster(*pCaster_);
    showEffectAt(at, pSpellData_->castEffect());
}

void VLLogISpellImpl::castAt(const MexPoint3d& point)
{
    // Dereferenced without a test: the caller must have checked the spell data, as castAtLocation
    // does.
    const VLPhysSpellData& data = *pSpellData_;
    if (data.spellClass() == SUMMON)
    {
        // Elsewhere the creature arrives through the network.
        if (!pCaster_ || !data.hasSummons() ||
            (NetNetwork::instance().isSessionOpen() &&
             !VLLogNetwork::instance().isLocalRace(static_cast<int>(pCaster_->race()))))
            return;
        // A launcher supplies only a position. When the wizard casts in person the cast link's
        // full transform is taken instead, so the missile starts with its orientation too.
        MexTransform3d start(castPoint());
        if (!pCastOrigin_ && casterIsWizard() && casterWizard().hasCastLink())
            start = casterWizard().castLink()->globalTransform();
        VLLogSummonMissile::create(pCaster_, std::string_view(data.summons().c_str(), data.summons().length()), start,
                                   point, summonSpeed, summonBurstHeight, 0.0);
        return;
    }
    // A weapon spell ends here: the projectile carries the effect on, and neither deliverAt nor
    // the burst loop runs.
    if (pWeapon_)
    {
        if (casterIsWizard() && pCastOrigin_)
            pWeapon_->launchFromTo(point, castingPointOf(*pCastOrigin_));
        else
            pWeapon_->launchAt(point);
        return;
    }
    // The first burst always lands on the aim point itself. Its height is dropped because
    // deliverAt looks up the ground height.
    deliverAt(MexPoint2d(point.x(), point.y()));
    if (!data.isMultiBurst())
        return;
    const MexCircle2d circle(MexPoint2d(point.x(), point.y()), data.multiBurstRadius());
    const double interval = data.multiBurstInterval();
    // Counting starts at 1 because the first burst is already delivered. With 4 in the burst and
    // an interval of 0.5, three more follow after 0.5, 1.0 and 1.5, each at its own random point
    // in the circle.
    for (std::int32_t burst = 1; burst < data.numberInBurst(); ++burst)
    {
        MexPoint2d at;
        circle.randomPoint(at);
        const double delay = burst * interval;
        // A negative delay cannot be scheduled ahead, so that burst is delivered at once; a delay
        // of 0 still goes through an event. The counted pointer gives the event its own hold on
        // the spell.
        if (delay < 0.0)
            deliverAt(at);
        else
            VLLogISpellDeliveryDelay::schedule(delay, countedPointer(), at);
    }
}

// The handle.

bool VLLogSpell::canCastAtActor(const VLLogActor& target, VLLogCastResult* pResult) const
{
    VLLogISpellImpl& spell = impl();
    const VLPhysSpellData* pData = spell.spellData();
    VLLogCastResult result = VLLogCastResult::NOT_CASTABLE_AT_THIS;
    // The module's opinion on the actor counts only for actor-targeted spells. A location spell
    // may be aimed at any actor, which then merely supplies the aim point, while corpse spells
    // keep NOT_CASTABLE_AT_THIS.
    if (pData && !pData->isTargetedAtCorpse() &&
        !(pData->isTargetedAtActor() && spell.module() && !spell.module()->canTargetActor(target)))
        result = spell.castCheck(target.targetShape().aimPoint(), &target);
    if (pResult)
        *pResult = result;
    return result == VLLogCastResult::SUCCEEDED;
}

bool VLLogSpell::canCastAtCorpse(const VLLogCorpse& corpse, VLLogCastResult* pResult) const
{
    VLLogISpellImpl& spell = impl();
    const VLPhysSpellData* pData = spell.spellData();
    VLLogCastResult result = VLLogCastResult::NOT_CASTABLE_AT_THIS;
    // A wizard's corpse is refused for every spell. The check gets no target, so a blocked flight
    // is judged only by how near the corpse it ended.
    if (pData && !pData->isTargetedAtActor() && corpse.actorType() != VLLogActor::WIZARD &&
        !(pData->isTargetedAtCorpse() && spell.module() && !spell.module()->canTargetCorpse(corpse)))
        result = spell.castCheck(corpse.position(), nullptr);
    if (pResult)
        *pResult = result;
    return result == VLLogCastResult::SUCCEEDED;
}

bool VLLogSpell::canCastAtLocation(const MexPoint3d& point, VLLogCastResult* pResult) const
{
    VLLogISpellImpl& spell = impl();
    const VLPhysSpellData* pData = spell.spellData();
    VLLogCastResult result = VLLogCastResult::NOT_CASTABLE_AT_THIS;
    if (pData && pData->isTargetedAtLocation())
        result = spell.castCheck(point, nullptr);
    if (pResult)
        *pResult = result;
    return result == VLLogCastResult::SUCCEEDED;
}

bool VLLogSpell::targetHasEnchantment(const VLLogActor& actor) const
{
    const VLLogISpellImpl& spell = impl();
    const VLLogISpellEffectorModule* pModule = spell.module();
    return pModule && pModule->causesEnchantments() &&
           actor.hasEnchantment(static_cast<VLLogEnchantmentCode>(pModule->enchantmentCode()));
}

void VLLogSpell::cast(VLLogActor* pTarget)
{
    VLLogISpellImpl& spell = impl();
    const VLPhysSpellData* pData = spell.spellData();
    if (!pTarget || !pData)
        return;
    // Handed over before anything is announced or paid, because castAtLocation does both; doing it
    // here as well would charge the caster twice.
    if (pData->isTargetedAtLocation())
    {
        castAtLocation(pTarget->targetShape().aimPoint());
        return;
    }
    if (VLLogMessageBroker* pBroker = spell.announcer(VLLogISpellImpl::CastKind::AT_ACTOR))
        pBroker->sendCastAtActor(
            worldIdOf(*spell.caster()), worldIdOf(*pTarget), static_cast<std::uint32_t>(pData->index()));
    spell.payAndShowCastEffect();
    if (pData->hasImpactEffect())
        spell.showEffectAt(positionOf(*pTarget), pData->impactEffect());
    // Comes last, after announcement, payment and impact effect, since affecting the actor may
    // change or remove it. Range, mana and target kind are not tested here; that is the work of
    // canCastAtActor.
    spell.affectActor(*pTarget);
}

void VLLogSpell::castAtCorpse(VLLogCorpse* pCorpse)
{
    VLLogISpellImpl& spell = impl();
    const VLPhysSpellData* pData = spell.spellData();
    if (!pCorpse || !pData)
        return;
    // As in cast, location spells leave before the announcement so that they are announced and
    // paid once.
    if (pData->isTargetedAtLocation())
    {
        castAtLocation(pCorpse->position());
        return;
    }
    if (VLLogMessageBroker* pBroker = spell.announcer(VLLogISpellImpl::CastKind::AT_CORPSE))
        pBroker->sendCastAtCorpse(
            worldIdOf(*spell.caster()), static_cast<std::uint16_t>(pCorpse->clientData()),
            static_cast<std::uint32_t>(pData->index()));
    spell.payAndShowCastEffect();
    if (pData->hasImpactEffect())
        spell.showEffectAt(pCorpse->position(), pData->impactEffect());
    spell.affectCorpse(*pCorpse);
}

void VLLogSpell::castAtLocation(const MexPoint3d& point)
{
    VLLogISpellImpl& spell = impl();
    const VLPhysSpellData* pData = spell.spellData();
    if (!pData)
        return;
    if (VLLogMessageBroker* pBroker = spell.announcer(VLLogISpellImpl::CastKind::AT_LOCATION))
        pBroker->sendCastAtLocation(worldIdOf(*spell.caster()), point, static_cast<std::uint32_t>(pData->index()));
    // Paid once per cast, before castAt, however many bursts follow.
    spell.payAndShowCastEffect();
    spell.castAt(point);
}

float VLLogSpell::range() const
{
    return impl().range();
}

void VLLogSpell::rebuildWeapon()
{
    impl().rebuildWeapon();
}
