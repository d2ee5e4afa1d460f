#include "game/logic/cameras/motioncontrol.hpp"

#include "game/logic/cameras/freeconstraints.hpp"

#include "devices/key.hpp"
#include "devices/keyboard.hpp"
#include "maths/coordsystem.hpp"
#include "maths/eulerangles.hpp"
#include "maths/point2d.hpp"
#include "world/transformtarget.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
ctl_pvector<VLLogCameraMotionControl>& allControls()
{
    static ctl_pvector<VLLogCameraMotionControl> controls;
    return controls;
}

VLLogCameraMotionControl*& activeSlot()
{
    static VLLogCameraMotionControl* pActive = nullptr;
    return pActive;
}

constexpr auto EITHER = DevKeyToCommand::EITHER;
constexpr auto HELD = DevKeyToCommand::PRESSED;
constexpr auto NOT_HELD = DevKeyToCommand::RELEASED;

struct KeyRow
{
    std::int32_t scanCode;
    std::int32_t command;
    DevKeyToCommand::Requirement shift;
    DevKeyToCommand::Requirement alt;
};

template <std::size_t N>
DevKeyToCommandTranslator* keySet(const KeyRow (&rows)[N])
{
    auto* pTranslator = new DevKeyToCommandTranslator();
    for (const KeyRow& row : rows)
        pTranslator->addTranslation(DevKeyToCommand(row.scanCode, row.command, EITHER, row.shift, row.alt));
    return pTranslator;
}

void setElevationOf(MexTransform3d* pTransform, const MexRadians& elevation)
{
    MexEulerAngles angles;
    pTransform->rotation(angles);
    angles.elevation(elevation);
    pTransform->setRotation(angles);
}
} // namespace

VLLogCameraMotionState::VLLogCameraMotionState(const MexPoint2d& direction)
    : forwardAxis(direction.x(), direction.y(), 0.0f)
{
    const MexVec3 up(0, 0, 1);
    MexVec3::crossProduct(forwardAxis, up, sideAxis);
    if (MexCoordSystem::instance().isRightHanded())
        sideAxis *= -1.0f;
    MexVec3::crossProduct(forwardAxis, sideAxis, turnAxis);
    turnAxis *= -1.0f;
    MexVec3::crossProduct(forwardAxis, up, pitchAxis);
}

// ---------------------------------------------------------------------------------------------

VLLogCameraMotionControl::VLLogCameraMotionControl(W4dTransformTarget* pTarget, const DevTime* pTimeSource)
    : pTarget_(pTarget), stepClock_(pTimeSource), commandClock_(pTimeSource)
{
    pTarget_->globalTransform(&home_);
    allControls().push_back(this);
}

VLLogCameraMotionControl::~VLLogCameraMotionControl()
{
    auto& controls = allControls();
    controls.erase(std::remove(controls.begin(), controls.end(), this), controls.end());
    if (activeSlot() == this)
        activeSlot() = nullptr;
}

void VLLogCameraMotionControl::activate()
{
    for (VLLogCameraMotionControl* pControl : allControls())
        pControl->deactivate();
    active_ = true;
    activeSlot() = this;
}

void VLLogCameraMotionControl::deactivate()
{
    active_ = false;
    if (activeSlot() == this)
        activeSlot() = nullptr;
}

std::int32_t VLLogCameraMotionControl::processKeyEvent(const DevKeyEvent&)
{
    return 0;
}

void VLLogCameraMotionControl::updateAll()
{
    // A copy: an update may not add or remove controls, but the list must not be walked while
    // it changes.
    const ctl_pvector<VLLogCameraMotionControl> controls = allControls();
    for (VLLogCameraMotionControl* pControl : controls)
        pControl->update();
}

std::int32_t VLLogCameraMotionControl::dispatchKeyEvent(const DevKeyEvent& event)
{
    return activeSlot() ? activeSlot()->processKeyEvent(event) : 0;
}

VLLogCameraMotionControl* VLLogCameraMotionControl::activeControl()
{
    return activeSlot();
}

const ctl_pvector<VLLogCameraMotionControl>& VLLogCameraMotionControl::controls()
{
    return allControls();
}

void VLLogCameraMotionControl::resume()
{
    suspended_ = false;
    markStep();
}

void VLLogCameraMotionControl::restoreHomeView()
{
    pTarget_->updateGlobalTransform(home_);
}

void VLLogCameraMotionControl::restoreHomeOrientation()
{
    pTarget_->orientation(home_);
}

// ---------------------------------------------------------------------------------------------

VLLogKeyboardMotionControl::VLLogKeyboardMotionControl(W4dTransformTarget* pTarget, VLLogMotionConstraint* pConstraint,
                                                       const MexPoint2d& direction, const DevTime* pTimeSource,
                                                       std::size_t nCommands)
    : VLLogCameraMotionControl(pTarget, pTimeSource),
      pConstraint_(pConstraint ? pConstraint : new VLLogFreeMotionConstraint()), state_(direction),
      commands_(nCommands)
{
}

VLLogKeyboardMotionControl::~VLLogKeyboardMotionControl() = default;

void VLLogKeyboardMotionControl::deactivate()
{
    VLLogCameraMotionControl::deactivate();
    for (DevCommandState& state : commands_)
        state.clear();
}

std::int32_t VLLogKeyboardMotionControl::processKeyEvent(const DevKeyEvent& event)
{
    return pTranslator_ ? pTranslator_->translate(event, &commands_) : 0;
}

void VLLogKeyboardMotionControl::moveTo(const MexTransform3d& transform)
{
    MexTransform3d wanted(transform);
    if (pConstraint_->constrainTransform(&wanted))
        target().globalTransform(wanted);
    state_.stop();
    markStep();
}

void VLLogKeyboardMotionControl::moveTo(const MexPoint3d& position)
{
    MexPoint3d wanted(position);
    if (pConstraint_->constrainPosition(&wanted))
    {
        MexTransform3d current;
        target().globalTransform(&current);
        MexEulerAngles angles;
        current.rotation(angles);
        target().globalTransform(MexTransform3d(angles, wanted));
    }
    state_.stop();
    markStep();
}

void VLLogKeyboardMotionControl::pulseCommand(std::int32_t command)
{
    if (command < 0 || std::size_t(command) >= commands_.size())
        return;
    DevCommandState& state = commands_[std::size_t(command)];
    if (!state.active_)
        state.active_ = state.released_ = true;
}

void VLLogKeyboardMotionControl::resetCommands()
{
    if (pTranslator_)
        pTranslator_->resetStates(&commands_, false);
    else
        for (DevCommandState& state : commands_)
        {
            state.active_ = state.active_ && !state.released_;
            state.released_ = false;
        }
}

void VLLogKeyboardMotionControl::setTranslator(DevKeyToCommandTranslator* pTranslator)
{
    pTranslator_.reset(pTranslator);
}

bool VLLogKeyboardMotionControl::commandActive(std::int32_t command) const
{
    return std::size_t(command) < commands_.size() && commands_[std::size_t(command)].isActive();
}

void VLLogKeyboardMotionControl::accelerate(double* pVelocity, bool first, double firstSign, bool second,
                                            double secondSign, double increment, double threshold, double decay,
                                            double f)
{
    double& v = *pVelocity;
    if (first || second)
    {
        const double sign = first ? firstSign : secondSign;
        if (v * sign < 0.0)
            v = -v;
        v += sign * increment;
    }
    else if (std::fabs(v) < threshold)
        v = 0.0;
    else
        v += f * (decay * v - v);
}

// ---------------------------------------------------------------------------------------------

VLLogZenithMotionControl::VLLogZenithMotionControl(W4dTransformTarget* pTarget, VLLogMotionConstraint* pConstraint,
                                                   const DevTime* pTimeSource)
    : VLLogKeyboardMotionControl(pTarget, pConstraint, MexPoint2d(1, 0), pTimeSource, 14),
      angularStep_(float(std::numbers::pi / 18.0))
{
    MexTransform3d transform;
    target().globalTransform(&transform);
    MexEulerAngles angles;
    transform.rotation(angles);
    elevation_ = angles.elevation();
    static const KeyRow rows[] = {
        {DevKey::UP_ARROW, 0, NOT_HELD, NOT_HELD},    {DevKey::PAD_8, 0, NOT_HELD, NOT_HELD},
        {DevKey::DOWN_ARROW, 1, NOT_HELD, NOT_HELD},  {DevKey::PAD_2, 1, NOT_HELD, NOT_HELD},
        {DevKey::PAGE_UP, 2, NOT_HELD, NOT_HELD},     {DevKey::PLUS_PAD, 2, NOT_HELD, NOT_HELD},
        {DevKey::PAGE_DOWN, 3, NOT_HELD, NOT_HELD},   {DevKey::MINUS_PAD, 3, NOT_HELD, NOT_HELD},
        {DevKey::LEFT_ARROW, 4, NOT_HELD, NOT_HELD},  {DevKey::PAD_4, 4, NOT_HELD, NOT_HELD},
        {DevKey::RIGHT_ARROW, 5, NOT_HELD, NOT_HELD}, {DevKey::PAD_6, 5, NOT_HELD, NOT_HELD},
        {DevKey::PAD_9, 8, NOT_HELD, NOT_HELD},       {DevKey::PAD_7, 9, NOT_HELD, NOT_HELD},
        {DevKey::UP_ARROW, 7, HELD, NOT_HELD},        {DevKey::DOWN_ARROW, 6, HELD, NOT_HELD},
    };
    setTranslator(keySet(rows));
}

void VLLogZenithMotionControl::readCommands()
{
    if (isActive())
    {
        const double f = std::min(1.0, commandTime());
        VLLogCameraMotionState& s = motionState();
        const double linear = f * linearStep_;
        accelerate(&s.forward, commandActive(0), 1, commandActive(1), -1, linear, linearStep_, 0.125, f);
        accelerate(&s.side, commandActive(4), -1, commandActive(5), 1, linear, linearStep_, 0.125, f);
        accelerate(&s.vertical, commandActive(2), 1, commandActive(3), -1, linear, linearStep_, 0.25, f);
        accelerate(&s.turn, commandActive(8), -1, commandActive(9), 1, f * angularStep_, angularStep_, 0.25, f);
        accelerate(&s.pitch, commandActive(6), -1, commandActive(7), 1, angularStep_, angularStep_, 0.25, f);
        if (commandActive(12))
            restoreHomeView();
        if (commandActive(13))
            restoreHomeOrientation();
    }
    markCommandRead();
}

void VLLogZenithMotionControl::update()
{
    if (!isSuspended())
    {
        readCommands();
        double dt = now() - lastStep();
        if (DevKeyboard::instance().ctrlPressed())
            dt *= 0.25;
        MexTransform3d t;
        target().globalTransform(&t);
        setElevationOf(&t, 0.0f);
        constraint().apply(&t, &motionState(), dt);
        setElevationOf(&t, elevation_);
        target().globalTransform(t);
        resetCommands();
    }
    markStep();
}

void VLLogZenithMotionControl::setElevation(const MexRadians& elevation)
{
    MexTransform3d t;
    target().globalTransform(&t);
    setElevationOf(&t, elevation);
    target().globalTransform(t);
    elevation_ = elevation;
}

// ---------------------------------------------------------------------------------------------

VLLogFlightMotionControl::VLLogFlightMotionControl(W4dTransformTarget* pTarget, VLLogMotionConstraint* pConstraint,
                                                   const DevTime* pTimeSource)
    : VLLogKeyboardMotionControl(pTarget, pConstraint, MexPoint2d(1, 0), pTimeSource, 16)
{
    static const KeyRow rows[] = {
        {DevKey::ENTER_PAD, 0, EITHER, EITHER},   {DevKey::KEY_DELETE, 1, EITHER, EITHER},
        {DevKey::END, 4, EITHER, EITHER},         {DevKey::PLUS_PAD, 2, EITHER, EITHER},
        {DevKey::MINUS_PAD, 3, EITHER, EITHER},   {DevKey::HOME, 10, EITHER, EITHER},
        {DevKey::INSERT, 15, EITHER, EITHER},     {DevKey::PAD_5, 14, EITHER, EITHER},
        {DevKey::KEY_R, 12, HELD, EITHER},        {DevKey::KEY_R, 13, NOT_HELD, EITHER},
        {DevKey::LEFT_ARROW, 8, EITHER, EITHER},  {DevKey::RIGHT_ARROW, 9, EITHER, EITHER},
        {DevKey::DOWN_ARROW, 6, EITHER, EITHER},  {DevKey::UP_ARROW, 7, EITHER, EITHER},
        {DevKey::PAGE_UP, 11, EITHER, EITHER},    {DevKey::PAGE_DOWN, 5, EITHER, EITHER},
    };
    setTranslator(keySet(rows));
}

DevKeyToCommandTranslator* VLLogFlightMotionControl::gameKeySet()
{
    static const KeyRow rows[] = {
        {DevKey::ENTER_PAD, 0, EITHER, EITHER},   {DevKey::DELETE_PAD, 1, EITHER, EITHER},
        {DevKey::PLUS_PAD, 2, EITHER, EITHER},    {DevKey::MINUS_PAD, 3, EITHER, EITHER},
        {DevKey::PAD_1, 4, EITHER, EITHER},       {DevKey::PAD_3, 5, EITHER, EITHER},
        {DevKey::PAGE_DOWN, 5, EITHER, EITHER},   {DevKey::PAD_2, 6, EITHER, EITHER},
        {DevKey::DOWN_ARROW, 6, EITHER, EITHER},  {DevKey::PAD_8, 7, EITHER, EITHER},
        {DevKey::UP_ARROW, 7, EITHER, EITHER},    {DevKey::PAD_4, 8, EITHER, EITHER},
        {DevKey::LEFT_ARROW, 8, EITHER, EITHER},  {DevKey::PAD_6, 9, EITHER, EITHER},
        {DevKey::RIGHT_ARROW, 9, EITHER, EITHER}, {DevKey::PAD_7, 10, EITHER, EITHER},
        {DevKey::PAD_9, 11, EITHER, EITHER},      {DevKey::PAGE_UP, 11, EITHER, EITHER},
        {DevKey::KEY_R, 12, HELD, EITHER},        {DevKey::KEY_R, 13, NOT_HELD, EITHER},
        {DevKey::PAD_5, 14, EITHER, EITHER},      {DevKey::PAD_0, 15, EITHER, EITHER},
    };
    return keySet(rows);
}

void VLLogFlightMotionControl::readCommands()
{
    if (isActive())
    {
        const double f = commandTime();
        const double s = f * linearStep_;
        const double r = f * std::numbers::pi * angularStep_ / 180.0;
        VLLogCameraMotionState& m = motionState();
        const auto on = [this](std::int32_t command) { return commandActive(command) ? 1.0 : 0.0; };
        if (commandActive(15))
            m.stop();
        if (commandActive(14))
            m.stopRates();
        m.forward += (on(0) - on(1)) * s;
        m.side += (on(5) - on(4)) * s;
        m.vertical += (on(2) - on(3)) * s;
        m.turn += (on(9) - on(8)) * r;
        m.pitch += (on(6) - on(7)) * r;
        m.roll += (on(11) - on(10)) * r;
        if (commandActive(12))
            restoreHomeView();
        if (commandActive(13))
            restoreHomeOrientation();
    }
    markCommandRead();
}

void VLLogFlightMotionControl::update()
{
    if (isSuspended())
        return;
    readCommands();
    const double dt = now() - lastStep();
    MexTransform3d t;
    target().globalTransform(&t);
    constraint().apply(&t, &motionState(), dt);
    target().globalTransform(t);
    resetCommands();
    markStep();
}

// ---------------------------------------------------------------------------------------------

VLLogFirstPersonMotionControl::VLLogFirstPersonMotionControl(W4dTransformTarget* pTarget,
                                                             VLLogMotionConstraint* pConstraint,
                                                             const DevTime* pTimeSource)
    : VLLogKeyboardMotionControl(pTarget, pConstraint, MexPoint2d(1, 0), pTimeSource, 14),
      angularStep_(float(std::numbers::pi / 36.0))
{
    static const KeyRow rows[] = {
        {DevKey::UP_ARROW, 0, NOT_HELD, NOT_HELD}, {DevKey::DOWN_ARROW, 1, NOT_HELD, NOT_HELD},
        {DevKey::COMMA, 4, EITHER, NOT_HELD},      {DevKey::PERIOD, 5, EITHER, NOT_HELD},
        {DevKey::LEFT_ARROW, 8, EITHER, NOT_HELD}, {DevKey::RIGHT_ARROW, 9, EITHER, NOT_HELD},
        {DevKey::PAGE_UP, 2, EITHER, NOT_HELD},    {DevKey::PLUS_PAD, 2, EITHER, NOT_HELD},
        {DevKey::PAGE_DOWN, 3, EITHER, NOT_HELD},  {DevKey::MINUS_PAD, 3, EITHER, NOT_HELD},
        {DevKey::UP_ARROW, 6, HELD, NOT_HELD},     {DevKey::DOWN_ARROW, 7, HELD, NOT_HELD},
    };
    setTranslator(keySet(rows));
}

void VLLogFirstPersonMotionControl::readCommands()
{
    if (isActive())
    {
        const double f = std::min(1.0, commandTime());
        VLLogCameraMotionState& s = motionState();
        const double linear = f * linearStep_;
        accelerate(&s.forward, commandActive(0), 1, commandActive(1), -1, linear, linearStep_, 0.25, f);
        accelerate(&s.side, commandActive(5), 1, commandActive(4), -1, linear, linearStep_, 0.25, f);
        accelerate(&s.vertical, commandActive(2), 1, commandActive(3), -1, linear, linearStep_, 0.25, f);
        accelerate(&s.turn, commandActive(9), 1, commandActive(8), -1, angularStep_, angularStep_, 0.25, f);
        accelerate(&s.pitch, commandActive(6), -1, commandActive(7), 1, angularStep_, angularStep_, 0.25, f);
        if (commandActive(12))
            restoreHomeView();
        if (commandActive(13))
            restoreHomeOrientation();
        if (!DevKeyboard::instance().shiftPressed())
        {
            MexTransform3d t;
            target().globalTransform(&t);
            setElevationOf(&t, 0.0f);
            target().globalTransform(t);
            s.pitch = 0.0;
        }
    }
    markCommandRead();
}

void VLLogFirstPersonMotionControl::update()
{
    if (!isSuspended())
    {
        readCommands();
        double dt = now() - lastStep();
        if (DevKeyboard::instance().ctrlPressed())
            dt *= 0.25;
        MexTransform3d t;
        target().globalTransform(&t);
        constraint().apply(&t, &motionState(), dt);
        target().globalTransform(t);
    }
    resetCommands();
    markStep();
}
