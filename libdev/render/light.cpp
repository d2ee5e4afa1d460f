/*
 * Implements the light handles by forwarding to the light record each one owns, and reads and
 * writes them through persistence. The base class holds the owning pointer, and the derived kinds
 * hold a typed pointer to the same record. Reading replaces the record, so each derived perRead
 * reads the base first and then sets its typed pointer anew, falling back to a default record when
 * the kind does not fit.
 */
#include "render/light.hpp"

#include "render/impl/ilight.hpp"

#include "persistence/persistence.hpp"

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

// Delegates so that one new record reaches both the owning base pointer and the typed one.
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

// Takes ownership of the new record. A derived handle's typed pointer still refers to the deleted
// one until the caller sets it.
void RenLight::replaceRecord(RenILight* pLight)
{
    delete pLight_;
    pLight_ = pLight;
}

void perWrite(PerOstream& out, const RenLight& light)
{
    out << static_cast<const RenILight*>(light.pLight_);
}

void perRead(PerIstream& in, RenLight& light)
{
    // Frees the old record and leaves null before the read fills the pointer.
    light.replaceRecord(nullptr);
    perReadOwnedPointer(in, light.pLight_);
}

void perWrite(PerOstream& out, const RenDirectionalLight& light)
{
    out << static_cast<const RenLight&>(light);
}

void perRead(PerIstream& in, RenDirectionalLight& light)
{
    in >> static_cast<RenLight&>(light);
    // The cast gives null both for a missing record and for one of another kind.
    light.pDirectional_ = dynamic_cast<RenIDirectionalLight*>(light.recordPointer());
    if (!light.pDirectional_)
    {
        // A damaged stream gave no record of this kind: a default one.
        light.pDirectional_ = new RenIDirectionalLight;
        // Also deletes a record of the wrong kind, if one was read.
        light.replaceRecord(light.pDirectional_);
    }
}

void perWrite(PerOstream& out, const RenAttenuatedLight& light)
{
    out << static_cast<const RenLight&>(light);
    // Writes the record a second time through its attenuated type; perRead takes the two pointers
    // in this same order.
    out << static_cast<const RenIAttenuatedLight*>(light.pAttenuated_);
}

void perRead(PerIstream& in, RenAttenuatedLight& light)
{
    in >> static_cast<RenLight&>(light);
    // The same record again, as its attenuated kind: a reference to the one just read.
    RenIAttenuatedLight* pTyped = nullptr;
    in >> pTyped;
    light.pAttenuated_ = dynamic_cast<RenIAttenuatedLight*>(light.recordPointer());
    // Both pointers from the stream have to name one record, otherwise the handle would own one
    // and adjust another.
    if (!light.pAttenuated_ || pTyped != light.pAttenuated_)
    {
        // The attenuated kind needs a concrete record, and a point light serves. The handle's
        // constructor does not run here, so its attenuation values are not set on this record.
        light.pAttenuated_ = new RenIPointLight(PerConstructor{});
        light.replaceRecord(light.pAttenuated_);
    }
}

void perWrite(PerOstream& out, const RenPointLight& light)
{
    out << static_cast<const RenAttenuatedLight&>(light);
}

void perRead(PerIstream& in, RenPointLight& light)
{
    in >> static_cast<RenAttenuatedLight&>(light);
}
