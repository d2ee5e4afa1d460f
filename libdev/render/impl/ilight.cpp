/*
 * Turns light records into Direct3D light structures, keeps their on and enabled flags in step
 * with the manager and the device, and streams them. Scene code calls setOn, which tells the
 * registering manager; enable and apply are the calls that reach the device, and both address it
 * by the light's index, so an index must be assigned first. Attenuation setters only mark the
 * cached integral stale, and totalIntensity recomputes it on the next call.
 */
#include "render/impl/ilight.hpp"

#include "render/d3dchecker.hpp"
#include "render/lightmanager.hpp"

#include "persistence/persistence.hpp"
#include "platform/gfx/device.hpp"

#include <algorithm>
#include <numbers>
#include <ostream>

namespace gfx = platform::gfx;

namespace
{
// The alpha sent is 0 whatever the colour holds; a light's own alpha counts in addToFlatColour
// instead.
gfx::ColourValue lightColour(const RenColour& c)
{
    return {c.r(), c.g(), c.b(), 0.0f};
}
} // namespace

void RenILight::enable(gfx::Device* pDevice, bool on)
{
    // A repeated request ends here, so it costs no device call and leaves switched_ as it was.
    if (on == enabledOnDevice_)
        return;
    enabledOnDevice_ = on;
    renD3DChecker().checkResult(pDevice->lightEnable(index_, on),
                                "\\libdev\\render\\internal/inlight:72 d->LightEnable(index(), e)");
    switched_ = true;
}

void RenILight::setOn(bool on)
{
    if (on == on_)
        return;
    on_ = on;
    // An unregistered light just keeps the flag. The manager is told after on_ has changed, so it
    // sees the new value if it asks the light.
    if (pManager_)
    {
        if (on)
            pManager_->lightSwitchedOn(this);
        else
            pManager_->lightSwitchedOff(this);
    }
}

void RenIDirectionalLight::addToFlatColour(RenColour& sum) const
{
    // The cosine between the reversed direction and +z, given a unit direction: (0, 0, -1) gives
    // 1, (0.6, 0, -0.8) gives 0.8, and a light travelling towards +z gives 0 rather than darkening
    // the sum.
    const float f = std::max(0.0f, -direction().z());
    const RenColour c = colour();
    sum.r(sum.r() + c.r() * f);
    sum.g(sum.g() + c.g() * f);
    sum.b(sum.b() + c.b() * f);
    // Alpha alone is held to 0..1; red, green and blue may pass 1 as several lights add up.
    sum.alpha(std::clamp(sum.alpha() + c.alpha() * f, 0.0f, 1.0f));
}

void RenIDirectionalLight::print(std::ostream& out) const
{
    out << "Directional light, " << colour() << " dir=" << direction();
}

void RenIDirectionalLight::apply(gfx::Device* pDevice)
{
    // Zero-initialised, so the fields not set below, ambient among them, go to the device as 0.
    gfx::Light light{};
    light.type = gfx::LightType::directional;
    light.diffuse = lightColour(colour());
    light.specular = lightColour(colour());
    light.direction = {direction().x(), direction().y(), direction().z()};
    renD3DChecker().checkResult(pDevice->setLight(index(), &light),
                                "D:\\libdev\\Render\\Source\\InLight:179 dev->SetLight(idx, &light)");
}

void RenIAttenuatedLight::setRange(float range)
{
    range_ = range;
    reciprocalRange_ = 1.0f / range;
    // The intensity is integrated over the range.
    stale_ = true;
}

void RenIAttenuatedLight::constantAttenuation(float value)
{
    constant_ = value;
    stale_ = true;
}

void RenIAttenuatedLight::linearAttenuation(float value)
{
    linear_ = value;
    stale_ = true;
}

void RenIAttenuatedLight::quadraticAttenuation(float value)
{
    quadratic_ = value;
    stale_ = true;
}

float RenIAttenuatedLight::totalIntensity(float from, float to, std::uint32_t steps)
{
    if (stale_)
    {
        // From 0 to 10 in 5 steps, step is 2 and the radii sampled below are 1, 3, 5, 7 and 9.
        const double step = (double(to) - double(from)) / steps;
        double sum = 0;
        for (std::uint32_t i = 0; i < steps; ++i)
        {
            const double r = from + step / 2 + i * step;
            const double denominator = constant_ + r * (linear_ + r * quadratic_);
            // The floor on the denominator prevents a division by zero when the attenuation
            // factors are all 0. With the default factors, r = 1 gives 0.1 + 0.1 + 0.1 = 0.3, so g
            // is about 3.33.
            const double g = denominator <= 0.00001 ? 100000.0 : 1.0 / denominator;
            sum += 4 * std::numbers::pi * r * r * g * step;
        }
        cachedIntensity_ = sum;
        stale_ = false;
    }
    // Colour is applied outside the cached part, so changing it takes effect without a new
    // integration.
    const RenColour c = colour();
    return static_cast<float>((c.r() + c.g() + c.b()) * 0.3333 * cachedIntensity_);
}

RenIPointLight::RenIPointLight(float range)
{
    setRange(range);
}

void RenIPointLight::print(std::ostream& out) const
{
    out << "Point light, " << colour() << " pos=" << position() << " atten: (c=" << constantAttenuation()
        << ",l=" << linearAttenuation() << ",q=" << quadraticAttenuation() << ") range=" << range();
}

void RenIPointLight::apply(gfx::Device* pDevice)
{
    gfx::Light light{};
    light.type = gfx::LightType::point;
    light.diffuse = lightColour(colour());
    light.specular = lightColour(colour());
    light.position = {position().x(), position().y(), position().z()};
    light.range = range();
    light.attenuation0 = constantAttenuation();
    light.attenuation1 = linearAttenuation();
    light.attenuation2 = quadraticAttenuation();
    renD3DChecker().checkResult(pDevice->setLight(index(), &light),
                                "D:\\libdev\\Render\\Source\\InLight:433 dev->SetLight(idx, &light)");
}

// Index, manager and device flags stay out of the stream because they describe a registration, not
// the light.
void perWrite(PerOstream& out, const RenILight& light)
{
    out << light.colour_ << light.on_;
}

// Sets on_ directly rather than through setOn, so no manager is notified. The order must match
// perWrite.
void perRead(PerIstream& in, RenILight& light)
{
    in >> light.colour_ >> light.on_;
}

void perWrite(PerOstream& out, const RenIDirectionalLight& light)
{
    out << static_cast<const RenILight&>(light) << light.direction_;
}

void perRead(PerIstream& in, RenIDirectionalLight& light)
{
    in >> static_cast<RenILight&>(light) >> light.direction_;
}

// The base part goes first and the reciprocal is stored beside the range; perRead takes both as
// they come and does not derive one from the other.
void perWrite(PerOstream& out, const RenIAttenuatedLight& light)
{
    out << static_cast<const RenILight&>(light) << light.position_;
    out << light.constant_ << light.linear_ << light.quadratic_ << light.range_ << light.reciprocalRange_;
}

void perRead(PerIstream& in, RenIAttenuatedLight& light)
{
    in >> static_cast<RenILight&>(light) >> light.position_;
    in >> light.constant_ >> light.linear_ >> light.quadratic_ >> light.range_ >> light.reciprocalRange_;
    // The integral is not streamed, so whatever was cached before the read no longer fits the new
    // factors.
    light.stale_ = true;
}

void perWrite(PerOstream& out, const RenIPointLight& light)
{
    out << static_cast<const RenIAttenuatedLight&>(light);
}

void perRead(PerIstream& in, RenIPointLight& light)
{
    in >> static_cast<RenIAttenuatedLight&>(light);
}
