#pragma once
// VLGuiConversationElement: one step of a scripted conversation. It starts its time offset after
// it is prepared and holds at most one camera shot, one spoken line and one widescreen change,
// and lists of animations, disposition changes, moves, spell casts, scenario variable changes
// and scripted actions. In its first update at or after its start it runs each part once, in
// that order; a camera motion it started goes on moving the camera in later updates; it finishes
// in the first update later than its end, which each lasting part pushes back.
//
// Actors are named by participant references, "p1" to "p5": the second character's digit picks
// the participant, a digit out of range the first; an empty slot names no actor. While the
// conversation is cut short (skipping) the camera shot, the spoken line, the moves and every
// animation but "cancel_conversation_animation" are only marked done.
//
// The element owns its records, its camera motion and, while it holds it, the conversation
// camera; it is told when a participant is deleted. Its deletion stops the spoken line's sound.

#include "game/logic/scenario/enumerations.hpp"

#include "containers/pvector.hpp"
#include "containers/string.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "motion/motionplan.hpp"

#include <cstdint>
#include <iosfwd>

class LevelInGame;
class SimAction;
class SimModifyMetaVariableActuator;
class VLGuiSubtitles;
class VLLogActor;
class W4dEntity;
class W4dScene;

// Where the camera goes: kind 0 fade cut, 1 cut, 2 look at, 3 scroll.
struct VLGuiConversationCameraShot
{
    bool hasTransform = false;
    MexTransform3d transform;
    std::int32_t kind = 0;
    string target;
    bool present = false;
    float distance = 5.0f;
    float heightOffset = 0.0f;
    double time = 10.0;
};

// A recorded line and, when given, the race and string id of the name shown with it.
struct VLGuiConversationSpeech
{
    string speaker;
    string sound;
    bool present = false;
    bool hasName = false;
    std::int32_t race = 0;
    std::int32_t nameStringId = 0;
};

// Mode 1 narrows the view to a widescreen band, 2 gives the whole view back, 3 shrinks it to a
// point; 0 (an unknown word) shrinks it to a point too.
struct VLGuiConversationWidescreen
{
    std::int32_t mode = 0;
    bool present = false;
    double time = 5.0;
};

// The actor flag is false for the camera (and for a line that names nothing).
struct VLGuiConversationAnimation
{
    bool actor = false;
    string target;
    string name;
    bool valid = true;
};

// Race 9 names no race.
struct VLGuiConversationDisposition
{
    bool valid = true;
    std::int32_t raceA = 9;
    std::int32_t raceB = 9;
    Disposition disposition = Disposition::NEUTRAL;
};

// Kind 0 to the target, 1 facing the target, 2 to the point, 3 facing the point.
struct VLGuiConversationMove
{
    string actor;
    string target;
    float distance = 5.0f;
    bool present = true;
    std::int32_t kind = 0;
    MexPoint3d point;
};

struct VLGuiConversationCast
{
    string caster;
    string target;
    string spell;
    MexPoint3d point;
    bool present = true;
    bool atLocation = false;
};

class VLGuiConversationElement
{
public:
    static constexpr std::uint32_t speechAnimationId = 0xF0F0F0F0;
    static constexpr std::uint32_t conversationAnimationId = 4562;

    VLGuiConversationElement();
    ~VLGuiConversationElement();
    VLGuiConversationElement(const VLGuiConversationElement&) = delete;
    VLGuiConversationElement& operator=(const VLGuiConversationElement&) = delete;

    // What the script gives.
    double timeOffset() const { return timeOffset_; }
    void setTimeOffset(double seconds) { timeOffset_ = seconds; }
    VLGuiConversationCameraShot& cameraShot() { return cameraShot_; }
    const VLGuiConversationCameraShot& cameraShot() const { return cameraShot_; }
    VLGuiConversationSpeech& speech() { return speech_; }
    const VLGuiConversationSpeech& speech() const { return speech_; }
    VLGuiConversationWidescreen& widescreen() { return widescreen_; }
    const VLGuiConversationWidescreen& widescreen() const { return widescreen_; }
    // The lists take ownership; an action is disabled until the element performs it.
    void addAnimation(VLGuiConversationAnimation* pAnimation);
    void addDisposition(VLGuiConversationDisposition* pDisposition);
    void addMove(VLGuiConversationMove* pMove);
    void addCast(VLGuiConversationCast* pCast);
    void addVariableChange(SimModifyMetaVariableActuator* pChange);
    void addAction(SimAction* pAction);
    const ctl_pvector<VLGuiConversationAnimation>& animations() const { return animations_; }
    const ctl_pvector<VLGuiConversationDisposition>& dispositions() const { return dispositions_; }
    const ctl_pvector<VLGuiConversationMove>& moves() const { return moves_; }
    const ctl_pvector<VLGuiConversationCast>& casts() const { return casts_; }
    const ctl_pvector<SimModifyMetaVariableActuator>& variableChanges() const { return variableChanges_; }
    const ctl_pvector<SimAction>& actions() const { return actions_; }
    // Played even when the conversation is cut short.
    bool processOnEarlyTermination() const { return processOnEarlyTermination_; }
    void setProcessOnEarlyTermination() { processOnEarlyTermination_ = true; }

    // What the conversation gives before it plays.
    void setLevel(LevelInGame* pLevel) { pLevel_ = pLevel; }
    void setScene(W4dScene* pScene) { pScene_ = pScene; }
    void setViewport(std::int32_t top, std::int32_t height, std::int32_t left, std::int32_t width);
    // A copy of the five slots.
    void setParticipants(const ctl_pvector<VLLogActor>& participants);
    // The conversation camera, owned while held; taking it hands it on.
    void giveCamera(W4dEntity* pCamera) { pCamera_ = pCamera; }
    W4dEntity* takeCamera();
    bool holdsCamera() const { return pCamera_ != nullptr; }
    W4dEntity* camera() const { return pCamera_; }

    // Ready to run its time offset from now.
    void prepare();
    void update(VLGuiSubtitles& subtitles);
    bool isFinished() const { return finished_; }
    void setFinished() { finished_ = true; }
    bool isSkipping() const { return skipping_; }
    void setSkipping() { skipping_ = true; }
    void participantGone(VLLogActor* pActor);

    double startTime() const { return startTime_; }
    double endTime() const { return endTime_; }
    const MexTransform3d& targetTransform() const { return targetTransform_; }
    bool cameraMoving() const { return pCameraMotion_.isSet(); }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiConversationElement& element);

private:
    VLLogActor* participant(const string& reference) const;
    void extendEnd(double seconds);
    bool placeCamera();
    MexPoint3d lookAtPoint(const VLLogActor& actor);
    void runCameraShot();
    void runSpeech(VLGuiSubtitles& subtitles);
    void runDispositions();
    void runAnimations();
    void runMoves();
    void runCasts();
    void runWidescreen();
    void runVariableChanges();
    void runActions();
    void moveCamera();

    double timeOffset_ = 0.0;
    bool finished_ = false;
    VLGuiConversationCameraShot cameraShot_;
    VLGuiConversationSpeech speech_;
    VLGuiConversationWidescreen widescreen_;
    W4dEntity* pCamera_ = nullptr;
    LevelInGame* pLevel_ = nullptr;
    W4dScene* pScene_ = nullptr;
    std::int32_t top_ = 0;
    std::int32_t height_ = 0;
    std::int32_t left_ = 0;
    std::int32_t width_ = 0;
    ctl_pvector<VLGuiConversationAnimation> animations_;
    bool processOnEarlyTermination_ = false;
    bool skipping_ = false;
    double startTime_ = 0.0;
    double endTime_ = 0.0;
    ctl_pvector<VLLogActor> participants_;
    MexTransform3d targetTransform_;
    double now_ = 0.0;
    PhysMotionPlan::PlanPtr pCameraMotion_;
    MexPoint3d lookAt_;
    VLLogActor* pSpeaker_ = nullptr;
    ctl_pvector<VLGuiConversationDisposition> dispositions_;
    ctl_pvector<VLGuiConversationMove> moves_;
    std::int32_t widescreenDue_ = 0;
    ctl_pvector<SimModifyMetaVariableActuator> variableChanges_;
    ctl_pvector<SimAction> actions_;
    ctl_pvector<VLGuiConversationCast> casts_;
    bool cameraShotDone_ = true;
    bool speechDone_ = true;
    bool animationsDone_ = true;
    bool dispositionsDone_ = true;
    bool movesDone_ = true;
    bool castsDone_ = true;
    bool variableChangesDone_ = true;
    bool actionsDone_ = true;
};
