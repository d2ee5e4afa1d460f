/*
 * Plans a move as at most two phases of constant acceleration with a stretch of constant speed
 * between them, and evaluates the result. The constructor calls attempt() with growing
 * accelerations until the move fits, and attempt() passes a move that ends at speed zero and
 * cannot cruise to stoppingProfile(). They leave a start speed, two signed accelerations and three
 * times. distance() rebuilds the other speeds from these at each call, so the six values must be
 * changed together.
 */
#include "motion/rampacceleration.hpp"

#include "base/usererror.hpp"
#include "persistence/persistence.hpp"

#include <cmath>
#include <ostream>

namespace
{
// Doubling the accelerations this often multiplies them by about 4e9: inputs that still do not
// fit never will.
constexpr int MAX_ATTEMPTS = 32;

// The distance of a phase that changes speed from v by a over time t, in single precision.
float phaseDistance(double v, double a, double t)
{
    // Mean speed times duration: from 0 by 1 over 2 s gives (0 + 1) * 2 = 2. The result is a float
    // like the distance it is compared with.
    return static_cast<float>((v + a * t / 2.0) * t);
}

double rootOrZero(double value)
{
    // A radicand below zero gives 0, where std::sqrt would return a NaN that spreads into the
    // times.
    return value < 0.0 ? 0.0 : std::sqrt(value);
}
} // namespace

PhysRampAcceleration::PhysRampAcceleration(float distance, float startSpeed, float desiredSpeed, float endSpeed,
                                           float acceleration, float deceleration)
{
    // A speed change needs a distance inversely proportional to the acceleration, so each doubling
    // halves it. Stopping from 1 within 0.1 at deceleration 1 needs 0.5, then 0.25, 0.125 and
    // 0.0625, which fits on the fourth attempt.
    for (int i = 0; i < MAX_ATTEMPTS; ++i)
    {
        if (attempt(distance, startSpeed, desiredSpeed, endSpeed, acceleration, deceleration))
            return;
        acceleration *= 2.0f;
        deceleration *= 2.0f;
    }
    BaseUserError& errors = BaseUserError::instance();
    errors.setErrorType(BaseUserError::RECOVERABLE);
    errors.stream() << "A move over " << distance << " from speed " << startSpeed << " to " << endSpeed
                    << " cannot be planned with these accelerations: it does not move\n";
    // With all times zero, distance() returns 0 whatever the time.
    startSpeed_ = startSpeed;
    firstAcceleration_ = secondAcceleration_ = 0.0f;
    totalTime_ = firstTime_ = secondTime_ = 0.0;
}

bool PhysRampAcceleration::attempt(float distance, float startSpeed, float desiredSpeed, float endSpeed,
                                   float acceleration, float deceleration)
{
    const double D = distance, vs = startSpeed, vc = desiredSpeed, ve = endSpeed;
    const double A = acceleration, B = deceleration;
    startSpeed_ = startSpeed;

    // Change to the desired speed, cruise, change to the end speed.
    {
        const double a1 = vs > vc ? -B : A;
        const double t1 = (vc - vs) / a1;
        const float d1 = phaseDistance(vs, a1, t1);
        const double a2 = vc > ve ? -B : A;
        const double t2 = (ve - vc) / a2;
        const float d2 = phaseDistance(vc, a2, t2);
        // The lower bound on vc keeps the division for the cruise time away from zero. For
        // distance 10, speeds 0, 2, 0 and accelerations of 1, both phases take 2 s and cover 2, so
        // the total is 2 + 2 + 6 / 2 = 7.
        if (std::fabs(d1) <= std::fabs(distance) && std::fabs(d1) + std::fabs(d2) <= std::fabs(distance) &&
            vc >= 0.0001)
        {
            firstAcceleration_ = static_cast<float>(a1);
            secondAcceleration_ = static_cast<float>(a2);
            firstTime_ = t1;
            secondTime_ = t2;
            totalTime_ = t1 + t2 + (D - d1 - d2) / vc;
            return true;
        }
    }

    // One phase from the start speed to the end speed.
    const double a1 = vs >= ve ? -B : A;
    const double t1 = (ve - vs) / a1;
    const float d1 = phaseDistance(vs, a1, t1);
    if (std::fabs(d1) > std::fabs(distance))
        return false;
    if (ve != 0.0)
    {
        // The rest of the distance is covered at the end speed, and the second phase has no
        // length. From 4 to 4 over 1, t1 is 0 and the total is 1 / 4 = 0.25.
        firstAcceleration_ = secondAcceleration_ = static_cast<float>(a1);
        firstTime_ = t1;
        secondTime_ = 0.0;
        totalTime_ = t1 + (D - d1) / ve;
        return true;
    }
    firstAcceleration_ = acceleration;
    secondAcceleration_ = -deceleration;
    stoppingProfile(D, vs, vc, ve, A, B);
    return true;
}

void PhysRampAcceleration::stoppingProfile(double D, double vs, double vc, double ve, double A, double B)
{
    if (D < 0.0)
    {
        D = -D;
        vs = -vs;
        vc = -vc;
        ve = -ve;
    }
    double t1 = A == 0.0 ? 0.0 : (vc - vs) / A;
    double t2 = B == 0.0 ? 0.0 : (vc - ve) / B;
    const double r = D - (vs + vc) * t1 / 2.0 - (vc + ve) * t2 / 2.0;
    if (r >= 0.0)
    {
        firstTime_ = t1;
        secondTime_ = t2;
        totalTime_ = t1 + t2 + r / vc;
        return;
    }

    // The least distance in which the speed can change from vs to ve.
    double m = 0.0;
    if (vs > ve)
        m = (vs * vs - ve * ve) / (2.0 * B);
    else if (vs < ve)
        m = (ve * ve - vs * vs) / (2.0 * A);

    // The peak speed vp solves (vp² - vs²) / 2A + (vp² - ve²) / 2B = D. For D = 2, A = B = 1 and
    // both end speeds 0, vp² is 2, so each phase lasts sqrt 2.
    if (m <= D)
    {
        // The speed peaks without cruising.
        const double vp = rootOrZero((B * (vs * vs + 2.0 * A * D) + A * ve * ve) / (A + B));
        t1 = A == 0.0 ? 0.0 : (vp - vs) / A;
        t2 = B == 0.0 ? 0.0 : (vp - ve) / B;
        totalTime_ = t1 + t2;
    }
    else if (vs > ve)
    {
        // Braking fills the whole distance: t2 is the smaller root of vs * t - B * t² / 2 = D.
        // With vs 4, B 1 and D 6 it is (4 - sqrt 4) / 1 = 2.
        t1 = 0.0;
        t2 = (vs - rootOrZero(vs * vs - 2.0 * D * B)) / B;
        totalTime_ = t2;
    }
    else
    {
        t1 = (rootOrZero(2.0 * D * A + vs * vs) - vs) / A;
        t2 = 0.0;
        totalTime_ = t1;
    }
    firstTime_ = t1;
    secondTime_ = t2;
}

double PhysRampAcceleration::distance(const double& time) const
{
    if (time <= 0.0)
        return 0.0;
    const double vs = startSpeed_, a1 = firstAcceleration_, a2 = secondAcceleration_;
    const double T = totalTime_, t1 = firstTime_, t2 = secondTime_;
    const double vc = vs + a1 * t1;
    const double ve = vc + a2 * t2;
    // Takes the whole time at vc and corrects for the two phases: 2 * 7 + (-2 * 2 - 2 * 2) / 2 =
    // 10 in the example of attempt().
    if (time >= T)
        return vc * T + ((vs - vc) * t1 + (ve - vc) * t2) / 2.0;
    if (time <= t1)
        return (vs + a1 * time / 2.0) * time;
    if (time <= T - t2)
        return vc * time + (vs - vc) * t1 / 2.0;
    // s is the time spent in the last phase. At 6 s of that 7 s move s is 1, giving 12 - 2 - 0.5 =
    // 9.5.
    const double s = time - (T - t2);
    return vc * time + (vs - vc) * t1 / 2.0 + a2 * s * s / 2.0;
}

void perWrite(PerOstream& out, const PhysRampAcceleration& ramp)
{
    // perRead takes the fields in this same order, so the two must change together.
    out << ramp.startSpeed_ << ramp.firstAcceleration_ << ramp.secondAcceleration_ << ramp.totalTime_
        << ramp.firstTime_ << ramp.secondTime_;
}

void perRead(PerIstream& in, PhysRampAcceleration& ramp)
{
    in >> ramp.startSpeed_ >> ramp.firstAcceleration_ >> ramp.secondAcceleration_ >> ramp.totalTime_ >>
        ramp.firstTime_ >> ramp.secondTime_;
}

std::ostream& operator<<(std::ostream& out, const PhysRampAcceleration& ramp)
{
    return out << "PhysRampAcceleration start speed " << ramp.startSpeed_ << " accelerations "
               << ramp.firstAcceleration_ << ' ' << ramp.secondAcceleration_ << " times " << ramp.firstTime_ << ' '
               << ramp.secondTime_ << " total " << ramp.totalTime_ << '\n';
}
