/*
 * Keeps the identity of a texture effect and decides whether a device can draw it. An effect
 * starts with a fresh serial; setting another texture or clamp value takes a new one, and the
 * comparisons look at the serials first, then at texture and clamp when both serials are 0.
 * Reading and writing use the same order of fields, with the clamp value in raw mode.
 */
#include "render/multitexture.hpp"

#include "render/capabilities.hpp"
#include "render/device.hpp"
#include "render/globaltexture.hpp"
#include "render/mtalternatives.hpp"
#include "render/texbody.hpp"

#include "persistence/persistence.hpp"

#include <functional>
#include <ostream>

namespace
{
std::uint32_t nextSerial()
{
    static std::uint32_t counter = 0;
    // Counts up before returning, so the first serial is 1 and 0 stays free to mean that an effect
    // has none.
    return ++counter;
}
} // namespace

RenMultiTexture::RenMultiTexture(std::uint32_t stageCount) : serial_(nextSerial()), stageCount_(stageCount) {}

RenMultiTexture::~RenMultiTexture() = default;

RenMultiTexture::Ptr RenMultiTexture::afterPersistentLoad(RenDevice*)
{
    return Ptr();
}

RenMultiTexture::Ptr RenMultiTexture::fromFile(const SysPathName& path, RenDevice* pDevice)
{
    const CtlIntrusiveCountedPtr<RenIMTAlternatives> pAlternatives(new RenIMTAlternatives(path));
    return pAlternatives->choose(pDevice);
}

bool RenMultiTexture::canRender(const RenDevice* pDevice, bool withGlobalTexture)
{
    const bool globalTextured =
        withGlobalTexture && pDevice->hasGlobalTexture() && pDevice->globalTexture()->hasTexture();
    const std::uint32_t texturesNeeded = texturesUsed() + (globalTextured ? 1 : 0);
    // Asking with the global texture costs a stage even when the device has none set, while the
    // texture count grows only when there is one: an effect of 2 stages and 2 textures then needs
    // 3 stages and 2 textures.
    const std::uint32_t stagesNeeded = stageCount_ + (withGlobalTexture ? 1 : 0);
    const RenCapabilities& caps = pDevice->capabilities();
    const bool result = texturesNeeded <= caps.maxSimultaneousTextures() && stagesNeeded <= caps.maxTextureStages();
    if (withGlobalTexture)
        globalTextureCompatible_ = result;
    return result;
}

void RenMultiTexture::renewSerial()
{
    serial_ = nextSerial();
}

void RenMultiTexture::setTexture(const RenTexture& texture)
{
    if (texture == texture_)
        return;
    texture_ = texture;
    // A copied effect shares its source's serial, so a change must take a new one or the two would
    // still compare equal. An effect without a serial keeps 0 and goes on comparing by content.
    if (serial_ != 0)
        renewSerial();
}

void RenMultiTexture::setClamp(std::int32_t clamp)
{
    if (clamp == clamp_)
        return;
    clamp_ = clamp;
    if (serial_ != 0)
        renewSerial();
}

bool RenMultiTexture::sameContent(const RenMultiTexture& other) const
{
    if (serial_ != 0 || other.serial_ != 0)
        return serial_ == other.serial_;
    return texture_ == other.texture_ && clamp_ == other.clamp_;
}

bool RenMultiTexture::contentLess(const RenMultiTexture& other) const
{
    if (serial_ != 0 || other.serial_ != 0)
        return serial_ < other.serial_;
    const RenITexBody* pMine = &texture_.body();
    const RenITexBody* pTheirs = &other.texture_.body();
    // std::less gives unrelated pointers a total order, which the plain operator does not promise;
    // the order can differ from run to run.
    if (pMine != pTheirs)
        return std::less<const RenITexBody*>()(pMine, pTheirs);
    return clamp_ < other.clamp_;
}

void perWrite(PerOstream& out, const RenMultiTexture& technique)
{
    out << static_cast<unsigned int>(technique.stageCount_);
    out << technique.texture_;
    Persistence& persistence = Persistence::instance();
    persistence.setRawMode(out, true);
    perWriteRaw(out, technique.clamp_);
    persistence.setRawMode(out, false);
}

void perRead(PerIstream& in, RenMultiTexture& technique)
{
    unsigned int stageCount = 0;
    in >> stageCount;
    technique.stageCount_ = stageCount;
    in >> technique.texture_;
    Persistence& persistence = Persistence::instance();
    persistence.setRawMode(in, true);
    perReadRaw(in, technique.clamp_);
    persistence.setRawMode(in, false);
}

std::ostream& operator<<(std::ostream& out, const RenMultiTexture& technique)
{
    technique.print(out);
    return out;
}
