#pragma once
// The line-of-sight sensor of a mobile actor body: its feet are the body's position and its eye
// the body's height above them.

#include "navigation/sensor.hpp"

class NavMobileActorImpl;

class NavMobileSensor : public NavSensor
{
public:
    explicit NavMobileSensor(NavMobileActorImpl& body);

    NavManagerImpl& space() const override;
    W4dEntity& entity() const override;
    std::int32_t race() const override;
    void feetPosition(MexPoint3d& point) const override;
    bool isMobile() const override { return true; }
    void eyePosition(MexPoint3d& point) const override;
    void sightRadiusChanged(float radius) override;

private:
    NavMobileActorImpl& body_;
};
