#pragma once
// The line-of-sight sensor of an immobile sight: its feet are its entity's position and its eye
// at the top of the entity's bounding volume, at least 1.0 above them. Made with radius 0.

#include "navigation/sensor.hpp"

class NavImmobileSight;

class NavImmobileSensor : public NavSensor
{
public:
    explicit NavImmobileSensor(NavImmobileSight& sight);

    NavManagerImpl& space() const override;
    W4dEntity& entity() const override;
    std::int32_t race() const override;
    void feetPosition(MexPoint3d& point) const override;
    bool isMobile() const override { return false; }
    void eyePosition(MexPoint3d& point) const override;
    void sightRadiusChanged(float radius) override;

private:
    NavImmobileSight& sight_;
};
