/*
 * Answers the base sensor's questions from the body it was built on, reading position and height
 * afresh at each call. The sensor keeps only a reference, so the body must outlive it.
 */
#include "navigation/impl/mobilesensor.hpp"

#include "navigation/impl/managerimpl.hpp"
#include "navigation/impl/mobileactorimpl.hpp"
#include "navigation/racerelations.hpp"

NavMobileSensor::NavMobileSensor(NavMobileActorImpl& body)
    : NavSensor(*body.space(), body.race(), 1.0f, true), body_(body)
{
}

NavManagerImpl& NavMobileSensor::space() const { return *body_.space(); }
W4dEntity& NavMobileSensor::entity() const { return *body_.entity(); }
std::int32_t NavMobileSensor::race() const { return body_.race(); }
void NavMobileSensor::feetPosition(MexPoint3d& point) const { point = body_.position(); }

void NavMobileSensor::eyePosition(MexPoint3d& point) const
{
    const MexPoint3d& feet = body_.position();
    point.set(feet.x(), feet.y(), feet.z() + body_.height());
}

// Passes the radius on to the race relations of the space the body is in.
void NavMobileSensor::sightRadiusChanged(float radius) { space().raceRelations().raiseMobileSightRadius(radius); }
