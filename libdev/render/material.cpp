/*
 * Keeps a body's handleCount_ in step with the handles on it: take() raises it and drop() lowers
 * it, handing the body to the manager at zero. The setters pass a small function to change(),
 * which runs it on the body in place or on a copy and then looks for an equal body to share.
 * Reading ends in takeRead(), which interns the body the stream gave.
 */
#include "render/material.hpp"

#include "render/materialmanager.hpp"
#include "render/matbody.hpp"
#include "render/multitexture.hpp"
#include "render/texture.hpp"

#include "persistence/persistence.hpp"

#include <functional>
#include <ostream>

RenMaterial::RenMaterial()
{
    take(RenMaterialManager::instance().defaultBody());
}

// The body is neither registered nor filed, so findEqual() cannot offer it to others. Copies of
// this handle share it and see its changes.
RenMaterial::RenMaterial(Private)
{
    auto* pBody = new RenIMatBody;
    pBody->sharable_ = false;
    pBody->private_ = true;
    take(pBody);
}

RenMaterial::RenMaterial(const RenColour& colour)
{
    take(RenMaterialManager::instance().internNew(colour));
}

RenMaterial::RenMaterial(const RenMaterial& other)
{
    take(other.pBody_);
}

RenMaterial& RenMaterial::operator=(const RenMaterial& other)
{
    if (pBody_ != other.pBody_)
    {
        RenIMatBody* pOther = other.pBody_;
        drop();
        take(pOther);
    }
    return *this;
}

RenMaterial::~RenMaterial()
{
    drop();
}

void RenMaterial::take(RenIMatBody* pBody)
{
    pBody_ = pBody;
    ++pBody_->handleCount_;
}

// The null left behind makes a second drop() do nothing; the other members need a take() first, as
// they use pBody_ unchecked.
void RenMaterial::drop()
{
    if (pBody_ && --pBody_->handleCount_ == 0)
        RenMaterialManager::instance().release(pBody_);
    pBody_ = nullptr;
}

// A shared body is copied and the other handles keep the old one; a body held by this handle alone
// is kept and just leaves the hash. The default body carries the manager's own count, so a handle
// on it sees at least 2 and copies.
void RenMaterial::makeUnique()
{
    RenMaterialManager& manager = RenMaterialManager::instance();
    if (pBody_->handleCount_ > 1)
    {
        auto* pCopy = new RenIMatBody(*pBody_);
        drop();
        pCopy->sharable_ = false;
        pCopy->private_ = true;
        take(manager.intern(pCopy));
    }
    else if (pBody_->sharable_)
    {
        pBody_->sharable_ = false;
        pBody_->private_ = true;
        manager.unhash(pBody_);
    }
}

// With private_ cleared, a setter on a handle that shares this body copies first instead of
// changing it for both.
void RenMaterial::makeUniqueUnshared()
{
    makeUnique();
    pBody_->sharable_ = false;
    pBody_->private_ = false;
}

// A change of a filed body that moves its hash moves it between buckets.
template <class Change>
void RenMaterial::changeBody(RenIMatBody* pBody, Change&& apply)
{
    // The old hash must be taken before the change, as the old bucket can be found only from the
    // old content.
    const std::uint32_t oldHash = pBody->hashValue();
    apply(*pBody);
    const std::uint32_t newHash = pBody->hashValue();
    if (pBody->filed_ && oldHash != newHash)
        RenMaterialManager::instance().changed(pBody, oldHash, newHash);
}

// A private body is written in place however many handles share it, and so is a body with one
// handle. Otherwise the write goes to a copy: a default material has a count of at least 2, so
// setBilinear() on it leaves the default body as it was.
template <class Change>
void RenMaterial::change(Change&& apply)
{
    RenMaterialManager& manager = RenMaterialManager::instance();
    if (pBody_->private_)
    {
        changeBody(pBody_, apply);
        return;
    }
    if (pBody_->handleCount_ == 1)
    {
        changeBody(pBody_, apply);
        // changeBody() has refiled the body by now; release(), reached through drop(), looks for
        // it in the bucket of its current hash.
        if (pBody_->sharable_)
            if (RenIMatBody* pEqual = manager.rehash(pBody_))
            {
                drop();
                take(pEqual);
            }
        return;
    }
    auto* pCopy = new RenIMatBody(*pBody_);
    drop();
    apply(*pCopy);
    RenIMatBody* pResult = manager.intern(pCopy);
    if (pResult != pCopy)
        delete pCopy;
    take(pResult);
}

RenColour RenMaterial::diffuse() const
{
    return pBody_->diffuse();
}

RenColour RenMaterial::emissive() const
{
    return pBody_->emissive();
}

RenColour RenMaterial::specular() const
{
    return pBody_->specular();
}

bool RenMaterial::isDiffuseBlack() const
{
    const RenColour d = diffuse();
    const RenColour& black = RenColour::black();
    return d.r() == black.r() && d.g() == black.g() && d.b() == black.b() && d.alpha() == black.alpha();
}

// Compares within a tolerance and leaves specular out, so true does not mean equal bodies.
bool RenMaterial::sameColours(const RenMaterial& other) const
{
    return diffuse().isNearlyEqual(other.diffuse()) && emissive().isNearlyEqual(other.emissive());
}

bool RenMaterial::hasAlpha() const
{
    return pBody_->hasAlpha();
}

bool RenMaterial::isTranslucent() const
{
    return pBody_->isTranslucent();
}

void RenMaterial::setDiffuse(const RenColour& colour)
{
    change([&](RenIMatBody& body) { body.setDiffuseColour(colour); });
}

void RenMaterial::setSpecular(const RenColour& colour)
{
    change([&](RenIMatBody& body) { body.colours_.specular = {colour.r(), colour.g(), colour.b(), colour.alpha()}; });
}

void RenMaterial::setEmissive(const RenColour& colour)
{
    change([&](RenIMatBody& body) { body.colours_.emissive = {colour.r(), colour.g(), colour.b(), colour.alpha()}; });
}

// A priority of 3 is kept as -3; -32,767 to 32,768 fit the 16 bits.
void RenMaterial::setCoplanarPriority(int priority)
{
    change([&](RenIMatBody& body) { body.coplanarPriority_ = static_cast<std::int16_t>(-priority); });
}

void RenMaterial::setSortPriority(std::int16_t priority)
{
    change([&](RenIMatBody& body) { body.sortPriority_ = priority; });
}

void RenMaterial::setBilinear(bool on)
{
    change([&](RenIMatBody& body) { body.bilinear_ = on; });
}

void RenMaterial::setInterMeshCoplanar(bool on)
{
    change([&](RenIMatBody& body) { body.interMeshCoplanar_ = on; });
}

void RenMaterial::setAbsoluteAlphaSort(bool on)
{
    change([&](RenIMatBody& body) { body.absoluteAlphaSort_ = on; });
}

void RenMaterial::setAdditiveAlpha(bool on)
{
    change([&](RenIMatBody& body) { body.alphaBlendOp_ = on ? 2 : 6; });
}

const RenTexture& RenMaterial::texture() const
{
    static const RenTexture none;
    return pBody_->textureEffect_.isSet() ? pBody_->textureEffect_->texture() : none;
}

CtlCountedPtr<RenMultiTexture> RenMaterial::textureEffect() const
{
    return pBody_->textureEffect_;
}

bool RenMaterial::hasTextureEffect() const
{
    return pBody_->textureEffect_.isSet();
}

void RenMaterial::print(std::ostream& out) const
{
    out << *pBody_;
}

void RenMaterial::setTexture(const RenTexture& texture)
{
    change([&](RenIMatBody& body) { body.setTexture(texture); });
}

void RenMaterial::setTextureClamp(int clamp)
{
    change([&](RenIMatBody& body) { body.setTextureClamp(clamp); });
}

void RenMaterial::setMultiTexture(const CtlCountedPtr<RenMultiTexture>& effect)
{
    change([&](RenIMatBody& body) { body.setTextureEffect(effect); });
}

// Sharable bodies are interned, so their pointers decide; if either is not sharable, the contents
// are compared.
bool RenMaterial::operator==(const RenMaterial& other) const
{
    if (pBody_->sharable_ && other.pBody_->sharable_)
        return pBody_ == other.pBody_;
    return *pBody_ == *other.pBody_;
}

// std::less gives unrelated pointers a total order, which may differ between runs.
bool RenMaterial::operator<(const RenMaterial& other) const
{
    if (pBody_->sharable_ && other.pBody_->sharable_)
        return std::less<const RenIMatBody*>()(pBody_, other.pBody_);
    return *pBody_ < *other.pBody_;
}

std::ostream& operator<<(std::ostream& out, const RenMaterial& material)
{
    return out << *material.pBody_;
}

void perWrite(PerOstream& out, const RenMaterial& material)
{
    out << static_cast<const RenIMatBody*>(material.pBody_);
}

void perRead(PerIstream& in, RenMaterial& material)
{
    RenIMatBody* pRead = nullptr;
    in >> pRead;
    material.takeRead(pRead);
}

// The count raised for a deferred body also marks it: if the stream gives it again, intern() finds
// the equal body again and the non-zero count keeps it from being deferred, and so deleted, twice.
void RenMaterial::takeRead(RenIMatBody* pRead)
{
    drop();
    if (!pRead)
    {
        take(RenMaterialManager::instance().defaultBody());
        return;
    }
    // A body the stream gave before is registered already.
    if (pRead->index_ >= 0)
    {
        take(pRead);
        return;
    }
    RenMaterialManager& manager = RenMaterialManager::instance();
    RenIMatBody* pResult = manager.intern(pRead);
    if (pResult != pRead && pRead->handleCount_ == 0)
    {
        // The stream may refer to the body read again: it stays until the manager goes.
        ++pRead->handleCount_;
        manager.deferRelease(pRead);
    }
    take(pResult);
}
