#include "render/light.hpp"

#include "render/impl/ilight.hpp"

#include <ostream>

RenLight::~RenLight()
{
    delete pLight_;
}

void RenLight::setColour(const RenColour& colour)
{
    pLight_->colour(colour);
}

const RenColour& RenLight::colour() const
{
    return pLight_->colour();
}

void RenLight::turnOn()
{
    pLight_->setOn(true);
}

void RenLight::turnOff()
{
    pLight_->setOn(false);
}

bool RenLight::isOn() const
{
    return pLight_->isOn();
}

bool RenLight::switchedThisViewport() const
{
    return pLight_->switched();
}

std::ostream& operator<<(std::ostream& out, const RenLight& light)
{
    return out << *light.pLight_;
}

RenDirectionalLight::RenDirectionalLight() : RenDirectionalLight(new RenIDirectionalLight) {}

RenDirectionalLight::RenDirectionalLight(RenIDirectionalLight* pLight) : RenLight(pLight), pDirectional_(pLight) {}

void RenDirectionalLight::setDirection(const MexVec3& direction)
{
    pDirectional_->direction(direction);
}

const MexVec3& RenDirectionalLight::direction() const
{
    return pDirectional_->direction();
}

RenAttenuatedLight::RenAttenuatedLight(RenIAttenuatedLight* pLight) : RenLight(pLight), pAttenuated_(pLight)
{
    pLight->constantAttenuation(0.0f);
    pLight->linearAttenuation(0.7f);
    pLight->quadraticAttenuation(0.3f);
}

void RenAttenuatedLight::setPosition(const MexPoint3d& position)
{
    pAttenuated_->position(position);
}

const MexPoint3d& RenAttenuatedLight::position() const
{
    return pAttenuated_->position();
}

float RenAttenuatedLight::range() const
{
    return pAttenuated_->range();
}

void RenAttenuatedLight::setConstantAttenuation(float value)
{
    pAttenuated_->constantAttenuation(value);
}

void RenAttenuatedLight::setLinearAttenuation(float value)
{
    pAttenuated_->linearAttenuation(value);
}

void RenAttenuatedLight::setQuadraticAttenuation(float value)
{
    pAttenuated_->quadraticAttenuation(value);
}

float RenAttenuatedLight::totalIntensity() const
{
    return pAttenuated_->totalIntensity(0.0f, pAttenuated_->range(), 200);
}

RenPointLight::RenPointLight(float range) : RenAttenuatedLight(new RenIPointLight(range)) {}
