/*
 * Declares light handles in which RenLight owns the record and each derived kind adds a typed view
 * of it. The typed pointer gives access to settings such as direction or attenuation without a
 * cast at each call, and has to change whenever the owned record does. A handle is made either
 * with a new record or through PerConstructor, in which case it must be read from a stream before
 * its settings are used.
 */
#pragma once

// The scene's lights: handles that own their light records. Registered with the device, a
// light gets a Direct3D index; switched on, it lights what is drawn.

#include "maths/point3d.hpp"
#include "persistence/constructor.hpp"
#include "maths/vec3.hpp"
#include "render/colour.hpp"

#include <iosfwd>

class PerOstream;
class PerIstream;
class RenILight;
class RenIDirectionalLight;
class RenIAttenuatedLight;

class RenLight
{
public:
    // A copy would leave two handles deleting the same record.
    RenLight(const RenLight&) = delete;
    RenLight& operator=(const RenLight&) = delete;
    virtual ~RenLight();

    void setColour(const RenColour& colour);
    const RenColour& colour() const;
    void turnOn();
    void turnOff();
    bool isOn() const;
    bool switchedThisViewport() const;

    // Needs a record: a handle made through PerConstructor has none before it is read.
    RenILight& record() const { return *pLight_; }

    friend std::ostream& operator<<(std::ostream& out, const RenLight& light);

    // Made to be read: no record until then.
    explicit RenLight(PerConstructor) : pLight_(nullptr) {}
    static const char* perClassName() { return "RenLight"; }
    // Overridden together with perMostDerivedAddress in each derived kind, so that a plain
    // RenLight reference still gives the name and address of the whole object.
    virtual const char* perMostDerivedClassName() const { return perClassName(); }
    virtual const void* perMostDerivedAddress() const { return this; }
    // The record, written with its own class.
    friend void perWrite(PerOstream& out, const RenLight& light);
    // A friend because the stream fills the private owning pointer directly.
    friend void perRead(PerIstream& in, RenLight& light);

protected:
    explicit RenLight(RenILight* pLight) : pLight_(pLight) {}
    // Unlike record(), this may be asked while there is no record; the derived perRead functions
    // test its result for null.
    RenILight* recordPointer() const { return pLight_; }
    // A record of the handle's kind in place of one a stream did not give.
    void replaceRecord(RenILight* pLight);

private:
    // Owned: deleted by the destructor and by replaceRecord.
    RenILight* pLight_;
};

class RenDirectionalLight : public RenLight
{
public:
    using PerBase = RenLight;

    RenDirectionalLight();
    explicit RenDirectionalLight(PerConstructor) : RenLight(PerConstructor{}), pDirectional_(nullptr) {}
    void setDirection(const MexVec3& direction);
    const MexVec3& direction() const;

    static const char* perClassName() { return "RenDirectionalLight"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const RenDirectionalLight& light);
    friend void perRead(PerIstream& in, RenDirectionalLight& light);

private:
    // Gives the same pointer to the base, which owns it, and to pDirectional_.
    explicit RenDirectionalLight(RenIDirectionalLight* pLight);

    // Not owned. Points at the base's record and is set again after each read.
    RenIDirectionalLight* pDirectional_;
};

class RenAttenuatedLight : public RenLight
{
public:
    using PerBase = RenLight;

    void setPosition(const MexPoint3d& position);
    const MexPoint3d& position() const;
    // There is no setter here; a new point light gets its range through its constructor.
    float range() const;
    void setConstantAttenuation(float value);
    void setLinearAttenuation(float value);
    void setQuadraticAttenuation(float value);
    // From 0 to the range in 200 steps.
    float totalIntensity() const;

    RenIAttenuatedLight& attenuatedRecord() const { return *pAttenuated_; }

    static const char* perClassName() { return "RenAttenuatedLight"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const RenAttenuatedLight& light);
    friend void perRead(PerIstream& in, RenAttenuatedLight& light);

protected:
    // Attenuation (0, 0.7, 0.3).
    explicit RenAttenuatedLight(RenIAttenuatedLight* pLight);
    // Leaves the attenuation alone, as there is no record yet to hold it.
    explicit RenAttenuatedLight(PerConstructor) : RenLight(PerConstructor{}), pAttenuated_(nullptr) {}

private:
    // Not owned, and the same record as the base's. perWrite sends it as well, so that a read can
    // check that the two agree.
    RenIAttenuatedLight* pAttenuated_;
};

class RenPointLight : public RenAttenuatedLight
{
public:
    using PerBase = RenAttenuatedLight;

    // Passes the range to a new record, which the base constructor then gives its starting
    // attenuation.
    explicit RenPointLight(float range);
    explicit RenPointLight(PerConstructor) : RenAttenuatedLight(PerConstructor{}) {}

    static const char* perClassName() { return "RenPointLight"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const RenPointLight& light);
    friend void perRead(PerIstream& in, RenPointLight& light);
};
