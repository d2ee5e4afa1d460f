/*
 * Plays one element of a conversation: a camera shot, a line of speech and lists of animations,
 * moves, casts and other changes. prepare marks the parts the script filled as due and sets the
 * start time; update, called each frame, waits for that time, runs each due part once in a fixed
 * order and then carries on the camera motion. Parts that last push endTime_ back through
 * extendEnd, and the element is finished once the time has passed it. While skipping_ is set, the
 * parts for show are left out but those that change the game still run. The element owns its
 * entries, and the camera for as long as it holds it.
 */
#include "game/screens/ingame/conversationelement.hpp"

#include "game/screens/ingame/ioperationsminister.hpp"
#include "game/screens/ingame/subtitles.hpp"

#include "game/data/objectdata.hpp"
#include "game/data/spelldata.hpp"
#include "game/data/spelldatastore.hpp"
#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/orders/moveandturnoperation.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/spells/spell.hpp"
#include "game/logic/spells/wizard.hpp"

#include "maths/vec3.hpp"
#include "motion/interpolatetransformsplan.hpp"
#include "simulation/action.hpp"
#include "simulation/modifymetavariableactuator.hpp"
#include "terrain/flyoverplan.hpp"
#include "terrain/levelingame.hpp"
#include "world/domain.hpp"
#include "world/entity.hpp"
#include "world/manager.hpp"
#include "world/scene.hpp"
#include "world/soundmanager.hpp"
#include "world/subviewport.hpp"

#include <algorithm>
#include <ostream>

namespace
{
// The list is emptied as well, so no pointer to a deleted entry stays behind.
template <class T>
void deleteAll(ctl_pvector<T>& list)
{
    for (T* pEntry : list)
        delete pEntry;
    list.clear();
}

// The direction is not normalised, so the distance is true only for a unit vector. From (10, 0, 5)
// along (0, 1, 0), distance 3 gives (10, 3, 5) and -3 gives (10, -3, 5).
MexPoint3d offset(const MexPoint3d& point, const MexVec3& direction, float distance)
{
    return MexPoint3d(point.x() + direction.x() * distance, point.y() + direction.y() * distance,
                      point.z() + direction.z() * distance);
}

// At the position, its x axis towards the point and its z axis up.
MexTransform3d lookingAt(const MexPoint3d& position, const MexPoint3d& point)
{
    MexTransform3d transform;
    transform.setFromAxes(MexTransform3d::X_XZ, MexVec3(position, point), MexVec3(0.0f, 0.0f, 1.0f), position);
    return transform;
}

MexPoint3d positionOf(const VLLogActor& actor)
{
    MexPoint3d position;
    actor.position(&position);
    return position;
}
} // namespace

VLGuiConversationElement::VLGuiConversationElement() : participants_(5, static_cast<VLLogActor*>(nullptr))
{
    // These are only starting capacities; longer scripts still fit.
    animations_.reserve(5);
    dispositions_.reserve(16);
    moves_.reserve(2);
    variableChanges_.reserve(2);
    actions_.reserve(2);
    casts_.reserve(2);
}

VLGuiConversationElement::~VLGuiConversationElement()
{
    // Ends a line still sounding when the element goes. pSpeaker_ is set by runSpeech and cleared
    // by participantGone, so a deleted speaker is not touched here.
    if (speech_.present && pSpeaker_ && pSpeaker_->hasEntity() && W4dSoundManager::exists())
        W4dSoundManager::instance().remove(pSpeaker_->pEntity(), speechAnimationId);
    deleteAll(animations_);
    deleteAll(dispositions_);
    deleteAll(moves_);
    deleteAll(casts_);
    deleteAll(variableChanges_);
    deleteAll(actions_);
    pCameraMotion_.reset();
    // Null when the camera has been handed on; otherwise this element was its last holder and
    // deletes it.
    delete pCamera_;
}

void VLGuiConversationElement::addAnimation(VLGuiConversationAnimation* pAnimation) { animations_.push_back(pAnimation); }
void VLGuiConversationElement::addDisposition(VLGuiConversationDisposition* pDisposition)
{
    dispositions_.push_back(pDisposition);
}
void VLGuiConversationElement::addMove(VLGuiConversationMove* pMove) { moves_.push_back(pMove); }
void VLGuiConversationElement::addCast(VLGuiConversationCast* pCast) { casts_.push_back(pCast); }
void VLGuiConversationElement::addVariableChange(SimModifyMetaVariableActuator* pChange)
{
    variableChanges_.push_back(pChange);
}

void VLGuiConversationElement::addAction(SimAction* pAction)
{
    // The action is held back until runActions enables it at the element's turn.
    pAction->setEnabled(false);
    actions_.push_back(pAction);
}

// The order is top, height, left, width, not the usual x, y, width, height. All four are plain
// integers, so a mix-up would compile unnoticed.
void VLGuiConversationElement::setViewport(std::int32_t top, std::int32_t height, std::int32_t left, std::int32_t width)
{
    top_ = top;
    height_ = height;
    left_ = left;
    width_ = width;
}

void VLGuiConversationElement::setParticipants(const ctl_pvector<VLLogActor>& participants)
{
    participants_.assign(participants.begin(), participants.end());
}

W4dEntity* VLGuiConversationElement::takeCamera()
{
    // A motion still running belongs to the camera's old holder and stops here.
    pCameraMotion_.reset();
    // Ownership passes to the caller, and the null left here keeps the destructor from deleting a
    // camera the next element uses.
    return std::exchange(pCamera_, nullptr);
}

// The slot is emptied, not removed, so the numbers of the other participants stay valid.
void VLGuiConversationElement::participantGone(VLLogActor* pActor)
{
    for (VLLogActor*& pParticipant : participants_)
        if (pParticipant == pActor)
            pParticipant = nullptr;
    if (pSpeaker_ == pActor)
        pSpeaker_ = nullptr;
}

// Only the second character counts: "p3" gives the third slot. Text without a digit from 1 to 9
// there, such as "all" or an empty string, gives the first slot, and so does a number past the
// last slot, such as "p7" with five. The result is null when the chosen slot is empty.
VLLogActor* VLGuiConversationElement::participant(const string& reference) const
{
    if (participants_.empty())
        return nullptr;
    std::size_t index = 1;
    if (reference.size() >= 2 && reference[1] >= '1' && reference[1] <= '9')
        index = static_cast<std::size_t>(reference[1] - '0');
    if (index > participants_.size())
        index = 1;
    return participants_[index - 1];
}

// The end only moves later. At time 20 with the end at 23, 2 seconds change nothing and 5 seconds
// move it to 25.
void VLGuiConversationElement::extendEnd(double seconds) { endTime_ = std::max(endTime_, now_ + seconds); }

// Has to run before the first update, which relies on the flags and times set here. An empty list
// counts as done from the outset.
void VLGuiConversationElement::prepare()
{
    if (cameraShot_.present)
        cameraShotDone_ = false;
    if (speech_.present)
        speechDone_ = false;
    animationsDone_ = animations_.empty();
    dispositionsDone_ = dispositions_.empty();
    movesDone_ = moves_.empty();
    castsDone_ = casts_.empty();
    variableChangesDone_ = variableChanges_.empty();
    actionsDone_ = actions_.empty();
    // Zero means that no widescreen change is due, so a mode other than 1 or 2 is stored as 3; a
    // mode of 0 in the script would otherwise be lost.
    if (widescreen_.present)
        widescreenDue_ = widescreen_.mode == 1 || widescreen_.mode == 2 ? widescreen_.mode : 3;
    // At time 100 an offset of 2.5 starts the element at 102.5. The end begins at the same moment,
    // so an element without lasting parts ends almost at once.
    startTime_ = W4dManager::instance().time() + timeOffset_;
    endTime_ = startTime_;
}

// Skipping does not shorten the element: the wait for the start time still applies, and an end
// already set by earlier parts still has to pass.
void VLGuiConversationElement::update(VLGuiSubtitles& subtitles)
{
    // Read once, so that all parts run in this frame count from the same moment.
    now_ = W4dManager::instance().time();
    if (startTime_ > now_)
        return;
    if (!cameraShotDone_)
    {
        // The flag is set even when the shot is skipped, so it is not tried again in a later
        // frame.
        if (!skipping_)
            runCameraShot();
        cameraShotDone_ = true;
    }
    if (!speechDone_)
    {
        if (!skipping_)
            runSpeech(subtitles);
        speechDone_ = true;
    }
    if (!dispositionsDone_)
    {
        // Runs while skipping too, because the change must hold in the battle afterwards; the same
        // goes for the casts, variable changes and actions below.
        runDispositions();
        dispositionsDone_ = true;
    }
    if (!animationsDone_)
    {
        runAnimations();
        animationsDone_ = true;
    }
    if (!movesDone_)
    {
        if (!skipping_)
            runMoves();
        movesDone_ = true;
    }
    if (!castsDone_)
    {
        runCasts();
        castsDone_ = true;
    }
    if (widescreenDue_ != 0)
        runWidescreen();
    if (!variableChangesDone_)
    {
        runVariableChanges();
        variableChangesDone_ = true;
    }
    if (!actionsDone_)
    {
        runActions();
        actionsDone_ = true;
    }
    // Comes after the shot, so a motion set up in this frame already takes its first step.
    if (pCameraMotion_.isSet())
        moveCamera();
    // The comparison is strict, so an element whose end is exactly now gets one more update.
    if (now_ > endTime_)
        finished_ = true;
}

// Prefers the link "head", then "hip", then the entity's own origin; an actor without an entity
// gives its plain position. It also stores the point in lookAt_, which placeCamera relies on.
MexPoint3d VLGuiConversationElement::lookAtPoint(const VLLogActor& actor)
{
    MexPoint3d point = positionOf(actor);
    if (actor.hasEntity())
    {
        W4dEntity* pLink = nullptr;
        W4dEntity& entity = *actor.pEntity();
        if (entity.findLink("head", &pLink) || entity.findLink("hip", &pLink))
            point = pLink->globalTransform().position();
        else
            point = entity.globalTransform().position();
    }
    lookAt_ = point;
    return point;
}

// Works out targetTransform_ and lookAt_ for runCameraShot without moving the camera. False means
// that the shot has nobody to show and is dropped.
bool VLGuiConversationElement::placeCamera()
{
    if (cameraShot_.hasTransform)
    {
        targetTransform_ = cameraShot_.transform;
        // A scripted transform names no actor, so its position serves as the point that a turning
        // shot looks towards.
        lookAt_ = targetTransform_.position();
        return true;
    }
    MexPoint3d cameraPosition;
    // The shot of two frames the first two slots only, whoever else takes part.
    if (cameraShot_.target == "all" && participants_.size() >= 2)
    {
        VLLogActor* pFirst = participants_[0];
        VLLogActor* pSecond = participants_[1];
        if (!pFirst || !pSecond)
            return false;
        const MexPoint3d p1 = lookAtPoint(*pFirst);
        const MexPoint3d p2 = lookAtPoint(*pSecond);
        const MexPoint3d middle((p1.x() + p2.x()) * 0.5f, (p1.y() + p2.y()) * 0.5f, (p1.z() + p2.z()) * 0.5f);
        // The two calls above left lookAt_ on the second actor, so it is set again to the middle.
        lookAt_ = middle;
        MexVec3 across;
        // The product with the vertical is level and at right angles to the line between the two,
        // which puts both actors side by side in the view.
        MexVec3::crossProduct(MexVec3(p2, p1), MexVec3(0.0f, 0.0f, 1.0f), across);
        across.normalise();
        const MexPoint3d a = offset(middle, across, cameraShot_.distance);
        const MexPoint3d b = offset(middle, across, -cameraShot_.distance);
        const MexPoint3d current = pCamera_->globalTransform().position();
        // Of the two sides the one nearer the present camera is taken, so the view does not jump
        // across the pair. With actors at (0, 0, 2) and (4, 0, 2) and distance 6, the choices are
        // (2, 6, 2) and (2, -6, 2); a camera at (2, -20, 5) gets the second.
        cameraPosition = a.sqrEuclideanDistance(current) > b.sqrEuclideanDistance(current) ? b : a;
        cameraPosition.setZ(cameraPosition.z() + cameraShot_.heightOffset);
    }
    else
    {
        const string& target = cameraShot_.target;
        // participant would turn an unknown name into the first slot, so the name is checked here
        // before it is asked.
        const bool named = target == "all" || (target.size() == 2 && target[0] == 'p' && target[1] >= '1' && target[1] <= '5');
        if (!named)
            return false;
        VLLogActor* pActor = participant(target);
        if (!pActor || !pActor->hasEntity())
            return false;
        const MexPoint3d look = lookAtPoint(*pActor);
        MexVec3 facing;
        pActor->pEntity()->globalTransform().xBasis(facing);
        // The camera stands in front of the actor, along its x axis, and looks back at it.
        cameraPosition = offset(positionOf(*pActor), facing, cameraShot_.distance);
        // Keeps the camera from starting inside a hill. With terrain at 12 the floor is 13: a head
        // at 11 gives 13 and a head at 14 gives 14, with the height offset added afterwards.
        const float ground = pLevel_ ? pLevel_->terrainHeight(cameraPosition.x(), cameraPosition.y()) + 1.0f : 1.0f;
        cameraPosition.setZ(std::max(ground, look.z()) + cameraShot_.heightOffset);
    }
    targetTransform_ = lookingAt(cameraPosition, lookAt_);
    return true;
}

// Kind 2 turns the camera where it stands, kind 3 flies it to the target over the given time, and
// other kinds cut to the target at once. The two motions are only set up here; moveCamera carries
// them out.
void VLGuiConversationElement::runCameraShot()
{
    if (!pCamera_ || !placeCamera())
        return;
    const MexTransform3d from = pCamera_->globalTransform();
    switch (cameraShot_.kind)
    {
    case 2:
        pCameraMotion_ = PhysMotionPlan::PlanPtr(new PhysInterpolateTransformsMotionPlan(
            from, lookingAt(from.position(), lookAt_), cameraShot_.time));
        extendEnd(cameraShot_.time);
        break;
    case 3:
        pCameraMotion_ = PhysMotionPlan::PlanPtr(
            new TerrainFlyOverMotionPlan(from, targetTransform_, cameraShot_.time, pLevel_));
        extendEnd(cameraShot_.time);
        break;
    default:
        pCamera_->globalTransform(targetTransform_);
        // Where no domain is found, the camera stays attached to the one it had.
        if (pLevel_)
            if (W4dDomain* pDomain = pLevel_->domainAt(targetTransform_.position()))
                pCamera_->attachTo(pDomain);
        extendEnd(0.0);
        break;
    }
}

void VLGuiConversationElement::moveCamera()
{
    // Counted from the planned start, not from the frame that set up the motion. If the start was
    // 10 and the first update came at 10.1, the motion begins 0.1 seconds in. As the end was
    // counted from 10.1, a motion of 3 seconds is over before the element finishes.
    const double t = now_ - startTime_;
    MexTransform3d transform;
    if (t >= pCameraMotion_->duration())
    {
        // The final pose is taken at exactly the full duration, so a long frame cannot overshoot
        // it, and it has to be read before the plan is dropped.
        pCameraMotion_->transform(pCameraMotion_->duration(), &transform);
        pCameraMotion_.reset();
    }
    else
        pCameraMotion_->transform(t, &transform);
    if (!pCamera_)
        return;
    pCamera_->globalTransform(transform);
    if (pLevel_)
        if (W4dDomain* pDomain = pLevel_->domainAt(transform.position()))
            pCamera_->attachTo(pDomain);
}

// Without a sound manager there is neither voice nor subtitle, and the end stays as it was.
void VLGuiConversationElement::runSpeech(VLGuiSubtitles& subtitles)
{
    if (!W4dSoundManager::exists())
        return;
    W4dSoundManager& sounds = W4dSoundManager::instance();
    SndSoundEntry* pSound = sounds.findSound(speech_.sound.c_str());
    // Kept in a member so that the destructor can stop the sound on the right entity.
    pSpeaker_ = participant(speech_.speaker);
    // If the sound or the speaker is missing, the end is set back to now, over any time the camera
    // shot had asked for; later parts can still extend it.
    if (pSound && pSpeaker_ && pSpeaker_->hasEntity())
    {
        // The length of the sound sets both the element's end and the time the subtitle stays up.
        const double duration = sounds.play(pSpeaker_->pEntity(), pSound, now_, 1, speechAnimationId);
        extendEnd(duration);
        subtitles.prepareNextPhrase();
        // A name given in the script replaces the actor's own, together with the race that goes
        // with it.
        if (speech_.hasName)
            subtitles.speak(duration, static_cast<std::uint32_t>(speech_.nameStringId), speech_.race);
        else
            subtitles.speak(duration, static_cast<std::uint32_t>(pSpeaker_->physicalData().stringId()),
                            static_cast<std::int32_t>(pSpeaker_->race()));
    }
    else
        endTime_ = now_;
}

void VLGuiConversationElement::runDispositions()
{
    VLLogScenario& scenario = VLLogScenario::instance();
    for (const VLGuiConversationDisposition* pChange : dispositions_)
    {
        const auto isRace = [](std::int32_t race) { return race >= 1 && race <= 8; };
        // One race outside 1 to 8 drops the whole entry, so a pair such as 3 and 9 changes neither
        // side.
        if (!isRace(pChange->raceA) || !isRace(pChange->raceB))
            continue;
        // Set in both directions, so the two races always end up with the same view of each other.
        scenario.setDisposition(pChange->raceA, pChange->raceB, pChange->disposition);
        scenario.setDisposition(pChange->raceB, pChange->raceA, pChange->disposition);
    }
}

void VLGuiConversationElement::runAnimations()
{
    for (const VLGuiConversationAnimation* pAnimation : animations_)
    {
        if (!pAnimation->actor)
            continue;
        // This name is a command, not an animation. It is obeyed even while skipping, so that an
        // actor is not left in a pose begun earlier.
        const bool cancel = pAnimation->name == "cancel_conversation_animation";
        if (skipping_ && !cancel)
            continue;
        VLLogActor* pActor = participant(pAnimation->target);
        if (!pActor)
            continue;
        if (cancel)
            pActor->stopNamedAnimation();
        else
            pActor->playNamedAnimation(pAnimation->name, conversationAnimationId, 0);
    }
}

// Kind 0 walks to a spot in front of the target and faces it, kind 1 turns to the target on the
// spot, kind 2 walks to the point, and other kinds only turn towards the point.
void VLGuiConversationElement::runMoves()
{
    for (const VLGuiConversationMove* pMove : moves_)
    {
        VLLogActor* pActor = participant(pMove->actor);
        // The test for a mobile actor is what makes the cast to VLLogMobileActor below valid.
        if (!pActor || !pActor->isMobile())
            continue;
        // The actor's own position is the default destination, which amounts to turning without
        // walking.
        MexPoint3d destination = positionOf(*pActor);
        MexPoint3d facePoint;
        if (pMove->kind == 0 || pMove->kind == 1)
        {
            VLLogActor* pTarget = participant(pMove->target);
            if (!pTarget)
                continue;
            facePoint = positionOf(*pTarget);
            if (pMove->kind == 0)
            {
                MexVec3 facing;
                pTarget->pEntity()->globalTransform().xBasis(facing);
                // A target at (10, 10, 0) facing along x with distance 4 gives the destination
                // (14, 10, 0), while the point to face stays (10, 10, 0).
                destination = offset(facePoint, facing, pMove->distance);
            }
        }
        else
        {
            facePoint = pMove->point;
            if (pMove->kind == 2)
                destination = pMove->point;
        }
        auto* pOperation =
            new VLLogMoveAndTurnOperation(static_cast<VLLogMobileActor*>(pActor), destination, facePoint, 0, 0.0);
        pOperation->setFollowUntilDeathOrTermination(true);
        VLGuiIOperationsMinister::issue(*pActor, pOperation, 0);
    }
}

void VLGuiConversationElement::runCasts()
{
    for (const VLGuiConversationCast* pCast : casts_)
    {
        VLLogActor* pCaster = participant(pCast->caster);
        VLLogActor* pTarget = pCast->atLocation ? nullptr : participant(pCast->target);
        const VLPhysSpellData* pData = VLPhysSpellDataStore::instance().spellData(pCast->spell.view());
        // A cast at a location needs no target actor, so a null target rules out only the other
        // form. The wizard test guards the cast below.
        if (!pCaster || !pCaster->isWizard() || (!pCast->atLocation && !pTarget) || !pData)
            continue;
        auto& wizard = static_cast<VLLogWizard&>(*pCaster);
        VLLogSpell* pSpell = wizard.spell(pData->index());
        if (!pSpell)
            continue;
        // The checks are made only for the reason they report; their return value is not used.
        VLLogCastResult result = VLLogCastResult::SUCCEEDED;
        if (pCast->atLocation)
            pSpell->canCastAtLocation(pCast->point, &result);
        else
            pSpell->canCastAtActor(*pTarget, &result);
        // A scripted spell must not fail for want of mana. A wizard with 20 mana and a spell
        // costing 50 is set to 50; other reasons for refusal are left to the cast itself.
        if (result == VLLogCastResult::NOT_ENOUGH_MANA)
            wizard.setMana(pSpell->cost());
        if (pCast->atLocation)
            pSpell->castAtLocation(pCast->point);
        else
            pSpell->cast(pTarget);
    }
}

// Mode 1 keeps the full width and two thirds of the height, mode 2 opens the whole view, and 3
// closes it to nothing at the centre. In a view 600 high with its top at 0, mode 1 gives a band
// 400 high starting at 100; mode 3 gives height 0 at 300.
void VLGuiConversationElement::runWidescreen()
{
    double widthFactor = 0.0;
    double heightFactor = 0.0;
    if (widescreenDue_ == 1)
    {
        widthFactor = 1.0;
        heightFactor = 2.0 / 3.0;
    }
    else if (widescreenDue_ == 2)
    {
        widthFactor = 1.0;
        heightFactor = 1.0;
    }
    // The element lasts at least until the change of view is complete, also while skipping.
    extendEnd(widescreen_.time);
    W4dSubViewport::Rectangle target;
    target.width = static_cast<std::int32_t>(width_ * widthFactor);
    target.height = static_cast<std::int32_t>(height_ * heightFactor);
    target.y = top_ + static_cast<std::int32_t>((height_ - height_ * heightFactor) / 2.0);
    target.x = left_ + static_cast<std::int32_t>((width_ - width_ * widthFactor) / 2.0);
    W4dSubViewport::Bounds bounds;
    bounds.minX = left_;
    bounds.minY = top_;
    bounds.maxWidth = width_;
    bounds.maxHeight = height_;
    if (pScene_)
        pScene_->subViewport(new W4dSubViewport(pScene_, now_, widescreen_.time, target, bounds));
    // Cleared so that the next frame does not start the change over again.
    widescreenDue_ = 0;
}

void VLGuiConversationElement::runVariableChanges()
{
    for (SimModifyMetaVariableActuator* pChange : variableChanges_)
        pChange->apply();
}

void VLGuiConversationElement::runActions()
{
    for (SimAction* pAction : actions_)
    {
        // addAction disabled the action, so it has to be enabled before it is checked.
        pAction->setEnabled(true);
        pAction->checkAndPerform();
    }
}

// Writes a one-line summary in which the camera, speech and widescreen parts appear only when
// present, while the list sizes are always given.
std::ostream& operator<<(std::ostream& out, const VLGuiConversationElement& element)
{
    out << "VLGuiConversationElement time " << element.timeOffset_;
    if (element.cameraShot_.present)
        out << " camera " << element.cameraShot_.kind << ' ' << element.cameraShot_.target;
    if (element.speech_.present)
        out << " say " << element.speech_.speaker << ' ' << element.speech_.sound;
    if (element.widescreen_.present)
        out << " widescreen " << element.widescreen_.mode;
    out << " animations " << element.animations_.size() << " dispositions " << element.dispositions_.size()
        << " moves " << element.moves_.size() << " casts " << element.casts_.size() << " variables "
        << element.variableChanges_.size() << " actions " << element.actions_.size();
    if (element.processOnEarlyTermination_)
        out << " process_on_early_termination";
    if (element.finished_)
        out << " finished";
    return out;
}
