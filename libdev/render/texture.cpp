/*
 * Counts the uses of shared texture bodies and stores and restores handles in a persistence
 * stream. A handle must point at a body at all times, so one with nothing loaded points at body 0.
 * Uses are added directly on the body but dropped through the manager, since the last one must
 * also clear the table and name entries. perWrite and perRead have to keep the same order: name
 * length, name, flags, layout.
 */
#include "render/texture.hpp"

#include "render/texbody.hpp"
#include "render/texmanager.hpp"
#include "render/txwlayout.hpp"

#include "persistence/persistence.hpp"
#include "system/pathname.hpp"

#include <ostream>
#include <string>

RenTexture::RenTexture() : RenTexture(0u) {}

// The id must belong to a live body: the manager answers null for a free or unknown id, and the
// pointer is used at once.
RenTexture::RenTexture(std::uint32_t id) : pBody_(RenTexManager::instance().body(id))
{
    pBody_->addRef();
}

RenTexture::RenTexture(const RenTexture& other) : pBody_(other.pBody_)
{
    pBody_->addRef();
}

RenTexture& RenTexture::operator=(const RenTexture& other)
{
    if (pBody_ != other.pBody_)
    {
        // The new use is added before the old one is dropped, as release may delete the old body.
        // Handles on the same body skip both, so self-assignment leaves the count alone.
        other.pBody_->addRef();
        RenTexManager::instance().release(pBody_->id());
        pBody_ = other.pBody_;
    }
    return *this;
}

RenTexture::~RenTexture()
{
    RenTexManager::instance().release(pBody_->id());
}

bool RenTexture::isNull() const { return pBody_->id() == 0; }
std::uint32_t RenTexture::id() const { return pBody_->id(); }
std::uint32_t RenTexture::width() const { return pBody_->width(); }
std::uint32_t RenTexture::height() const { return pBody_->height(); }
const string& RenTexture::fileName() const { return pBody_->path(); }
bool RenTexture::hasAlpha() const { return pBody_->hasAlpha(); }
bool RenTexture::isTranslucent() const { return pBody_->isTranslucent(); }
bool RenTexture::isBilinear() const { return pBody_->isBilinear(); }
bool RenTexture::isEnvironmentMap() const { return pBody_->isEnvironmentMap(); }
// These flags live in the shared body, so a change shows through every handle on it.
void RenTexture::setBilinear(bool on) { pBody_->setBilinear(on); }
void RenTexture::setEnvironmentMap(bool on) { pBody_->setEnvironmentMap(on); }
bool RenTexture::oneBitAlpha() const { return pBody_->isOneBitAlpha(); }
void RenTexture::setOneBitAlpha(bool on) { pBody_->setOneBitAlpha(on); }
bool RenTexture::hasLayout() const { return pBody_->layout() != nullptr; }
const RenTXWLayout* RenTexture::layout() const { return pBody_->layout(); }

void perWrite(PerOstream& out, const RenTexture& texture)
{
    const RenITexBody& body = *texture.pBody_;
    const SysPathName path(std::string(body.path()));
    // "No texture" is stored as a name of length 0, a path that exists as a file by its filename,
    // and another path whole.
    const string name = texture.isNull() ? string() : path.existsAsFile() ? path.filename() : body.path();

    Persistence& persistence = Persistence::instance();
    persistence.setRawMode(out, true);
    perWriteRaw(out, static_cast<std::uint32_t>(name.size()));
    persistence.writeRaw(out, name.data(), static_cast<std::uint32_t>(name.size()));
    // Bit 1 is the environment map and bit 2 bilinear, so a texture with both stores 3; perRead
    // tests the same bits.
    const std::uint8_t flags = (body.isEnvironmentMap() ? 1 : 0) | (body.isBilinear() ? 2 : 0);
    perWriteRaw(out, flags);
    persistence.setRawMode(out, false);
    out << body.layout();
}

void perRead(PerIstream& in, RenTexture& texture)
{
    Persistence& persistence = Persistence::instance();
    persistence.setRawMode(in, true);
    const std::uint32_t length = persistence.readCount(in, 1, 4096, "texture name length");
    std::string name(length, '\0');
    persistence.readRaw(in, name.data(), length);
    std::uint8_t flags = 0;
    perReadRaw(in, flags);
    persistence.setRawMode(in, false);

    // A name from a file never leaves the game's folders.
    const bool safe = !name.empty() && name[0] != '/' && name[0] != '\\' && name.find("..") == std::string::npos;
    // With a rejected name or a failed stream the texture keeps the body it came with. A name like
    // "a..b.tga" is rejected too, since two dots in a row count anywhere.
    if (!in.failed() && safe)
        texture = RenTexManager::instance().createTexture(name, false);
    texture.pBody_->setEnvironmentMap((flags & 1) != 0);
    texture.pBody_->setBilinear((flags & 2) != 0);

    RenTXWLayout* pLayout = nullptr;
    perReadOwnedPointer(in, pLayout);
    // The layout read is owned here until the body takes it. It is deleted for "no texture", so
    // body 0 gets no layout from a stream.
    if (!in.failed() && !texture.isNull())
        texture.pBody_->setLayout(std::unique_ptr<RenTXWLayout>(pLayout));
    else
        delete pLayout;
}

std::ostream& operator<<(std::ostream& out, const RenTexture& texture)
{
    if (texture.isNull())
        return out << "no texture";
    return out << *texture.pBody_;
}
