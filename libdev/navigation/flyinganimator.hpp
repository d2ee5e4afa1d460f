#pragma once
// NavFlyingAnimator: the flight locomotion animator: "Takeoff" and then "Fly" over and over when
// the body takes off, "Land" once the running flight animations end when it lands, and a roll of
// the model's "bank" joint towards the bank the body asks for while it flies (at most pi/2 a
// second). A model lacking any of the three animations plays nothing and never banks.

#include "navigation/locomotionanimator.hpp"

#include "maths/transform3d.hpp"

#include <cstdint>
#include <iosfwd>

class NavFlyingAnimator : public NavLocomotionAnimator
{
public:
    static constexpr std::uint32_t animationId = 777;
    // The motion modes of the states that take-off and landing hand over.
    static constexpr std::int32_t takingOff = 3;
    static constexpr std::int32_t landing = 4;

    explicit NavFlyingAnimator(W4dEntity* pEntity);
    ~NavFlyingAnimator() override;

    void stop() override;
    void restart() override;
    void update(const NavBodyState& state, double now, const NavBodyState& previousState, double previousTime,
                const NavMotionSlot& turn) override;
    NavLocomotionAnimator* copyFor(W4dEntity* pEntity) const override;

    // How much higher the "hip" joint stands at the end of "Takeoff" than at the start of "Fly".
    float takeoffLift() const { return takeoffLift_; }
    void setTargetBank(float radians) { targetBank_ = radians; }
    float targetBank() const { return targetBank_; }
    // The bank shown.
    float bank() const { return bank_; }
    bool hasFlight() const { return hasFlight_; }
    double phaseStart() const { return phaseStart_; }
    double phaseEnd() const { return phaseEnd_; }
    W4dEntity* bankJoint() const { return pBankJoint_; }

    friend std::ostream& operator<<(std::ostream& out, const NavFlyingAnimator& animator);

private:
    NavFlyingAnimator(const NavFlyingAnimator& source, W4dEntity* pEntity);
    void measureTakeoffLift();
    void bankOver(double dt);

    double phaseStart_ = 0.0;
    double phaseEnd_ = 0.0;
    float takeoffLift_ = 0.0f;
    float targetBank_ = 0.0f;
    float bank_ = 0.0f;
    MexTransform3d bankRest_;
    W4dEntity* pBankJoint_ = nullptr;
    W4dEntity* pEntity_;
    W4dEntityAnimation* pTakeoff_ = nullptr;
    W4dEntityAnimation* pFly_ = nullptr;
    W4dEntityAnimation* pLand_ = nullptr;
    bool hasFlight_ = false;
};
