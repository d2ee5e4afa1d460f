#pragma once

// The scene's lights: handles that own their light records. Registered with the device, a
// light gets a Direct3D index; switched on, it lights what is drawn.

#include "maths/point3d.hpp"
#include "maths/vec3.hpp"
#include "render/colour.hpp"

#include <iosfwd>

class RenILight;
class RenIDirectionalLight;
class RenIAttenuatedLight;

class RenLight
{
public:
    RenLight(const RenLight&) = delete;
    RenLight& operator=(const RenLight&) = delete;
    virtual ~RenLight();

    void setColour(const RenColour& colour);
    const RenColour& colour() const;
    void turnOn();
    void turnOff();
    bool isOn() const;
    bool switchedThisViewport() const;

    RenILight& record() const { return *pLight_; }

    friend std::ostream& operator<<(std::ostream& out, const RenLight& light);

protected:
    explicit RenLight(RenILight* pLight) : pLight_(pLight) {}

private:
    RenILight* pLight_;
};

class RenDirectionalLight : public RenLight
{
public:
    RenDirectionalLight();
    void setDirection(const MexVec3& direction);
    const MexVec3& direction() const;

private:
    explicit RenDirectionalLight(RenIDirectionalLight* pLight);

    RenIDirectionalLight* pDirectional_;
};

class RenAttenuatedLight : public RenLight
{
public:
    void setPosition(const MexPoint3d& position);
    const MexPoint3d& position() const;
    float range() const;
    void setConstantAttenuation(float value);
    void setLinearAttenuation(float value);
    void setQuadraticAttenuation(float value);
    // From 0 to the range in 200 steps.
    float totalIntensity() const;

    RenIAttenuatedLight& attenuatedRecord() const { return *pAttenuated_; }

protected:
    // Attenuation (0, 0.7, 0.3).
    explicit RenAttenuatedLight(RenIAttenuatedLight* pLight);

private:
    RenIAttenuatedLight* pAttenuated_;
};

class RenPointLight : public RenAttenuatedLight
{
public:
    explicit RenPointLight(float range);
};
