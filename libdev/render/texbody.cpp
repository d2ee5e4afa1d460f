#include "render/texbody.hpp"

#include "render/capabilities.hpp"
#include "render/d3dchecker.hpp"
#include "render/impl/devicei.hpp"
#include "render/impl/uvtransformstatemanager.hpp"
#include "render/texturestatemanager.hpp"
#include "render/txwlayout.hpp"

#include "base/environment.hpp"
#include "platform/gfx/device.hpp"
#include "platform/gfx/texture.hpp"
#include "platform/gfx/texturefile.hpp"
#include "system/pathresolver.hpp"

#include <cctype>
#include <ostream>
#include <string>

namespace gfx = platform::gfx;

namespace
{
std::string lowerFileName(std::string_view path)
{
    const std::size_t slash = path.find_last_of("/\\");
    std::string name(slash == std::string_view::npos ? path : path.substr(slash + 1));
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

// The pattern followed by a three-character extension ends the name.
bool endsInFamily(const std::string& name, std::string_view pattern, bool allowAtStart)
{
    if (name.size() < pattern.size() + 3)
        return false;
    const std::size_t at = name.size() - 3 - pattern.size();
    if (at == 0 && !allowAtStart)
        return false;
    return std::string_view(name).substr(at, pattern.size()) == pattern;
}
} // namespace

RenTextureFamilies::RenTextureFamilies(std::string_view path)
{
    const std::string name = lowerFileName(path);
    colourKey = endsInFamily(name, "_t.", false) || endsInFamily(name, "_bt.", false);
    alpha = endsInFamily(name, "_a.", false) || endsInFamily(name, "_ba.", false);
    oneBitAlpha = endsInFamily(name, "_a1.", true) || endsInFamily(name, "_ba1.", false);
    bilinear = endsInFamily(name, "_b.", false) || endsInFamily(name, "_bt.", false) ||
               endsInFamily(name, "_bc.", false) || endsInFamily(name, "_ba.", false) ||
               endsInFamily(name, "_ba1.", false);
    cursor = name.rfind("cursor_", 0) == 0;
}

RenITexBody::RenITexBody(std::uint32_t id) : id_(id) {}

RenITexBody::~RenITexBody() = default;

void RenITexBody::setLayout(std::unique_ptr<RenTXWLayout> pLayout)
{
    pLayout_ = std::move(pLayout);
}

bool RenITexBody::load(const string& path, bool use16BitFormats)
{
    RenIDevice* pDevice = RenIDevice::pRenIDev();
    if (!pDevice || !pDevice->d3dDevice())
        return false;
    const RenCapabilities& caps = pDevice->capabilities();
    const RenTextureFamilies families(path);

    const bool cursorRule = caps.best32BitAlphaFormat() == gfx::Format::a8r8g8b8 && families.cursor;
    static const bool mipmaps = BaseEnvironment::instance().boolValue("Render", "Enable Mipmaps", true);
    std::uint32_t levels = mipmaps ? gfx::useDefault : 1;
    const gfx::Colour key = families.colourKey ? 0xFFFF00FF : 0;

    gfx::Format format = gfx::Format::unknown;
    if (families.oneBitAlpha || families.colourKey)
        format = caps.oneBitAlphaFormat();
    const bool no32Bit = caps.best32BitOpaqueFormat() == gfx::Format::unknown &&
                         caps.best32BitAlphaFormat() == gfx::Format::unknown;
    if ((use16BitFormats || no32Bit) && !families.oneBitAlpha && !families.colourKey)
        format = families.alpha ? caps.standardAlphaFormat() : caps.standardOpaqueFormat();
    if (cursorRule)
    {
        format = gfx::Format::a8r8g8b8;
        levels = 1;
    }

    const std::string resolved = SysPathResolver::instance().resolve(path).string();
    gfx::ImageInfo info;
    const bool loaded = renD3DChecker().checkResult(
        gfx::createTextureFromFile(pDevice->d3dDevice(), resolved, 0, 0, levels, 0, format, gfx::Pool::managed,
                                   gfx::imageFilter::box, gfx::imageFilter::box, key, &info, texture_.address()),
        "TexBody:861 D3DXCreateTextureFromFileExA(dev, cstr, w,h, nMip, 0, fmt, pool, filt, filt, key, &info, 0, "
        "texture_.address())");
    if (!loaded || !texture_)
    {
        texture_.reset();
        return false;
    }
    path_ = path;
    const std::size_t slash = std::string_view(path).find_last_of("/\\");
    fileName_ = slash == std::string_view::npos ? path : string(std::string_view(path).substr(slash + 1));
    recordLevels(families.oneBitAlpha, families.alpha, families.colourKey);
    bilinear_ = families.bilinear;
    return true;
}

bool RenITexBody::createBlank(std::uint32_t width, std::uint32_t height, bool alpha, bool use16BitFormats)
{
    RenIDevice* pDevice = RenIDevice::pRenIDev();
    if (!pDevice || !pDevice->d3dDevice())
        return false;
    const RenCapabilities& caps = pDevice->capabilities();
    gfx::Format format = gfx::Format::unknown;
    if (use16BitFormats)
        format = alpha ? caps.standardAlphaFormat() : caps.standardOpaqueFormat();
    else if (alpha)
        format = caps.best32BitAlphaFormat() != gfx::Format::unknown ? caps.best32BitAlphaFormat()
                                                                     : caps.standardAlphaFormat();
    else
    {
        format = caps.best32BitOpaqueFormat();
        if (format == gfx::Format::r8g8b8 || format == gfx::Format::unknown)
            format = caps.standardOpaqueFormat();
    }
    if (format == gfx::Format::unknown)
        return false;
    if (!renD3DChecker().checkResult(gfx::createTexture(pDevice->d3dDevice(), width, height, 1, 0, format,
                                                        gfx::Pool::managed, texture_.address()),
                                     "TexBody:1019 D3DXCreateTexture( pD3DDev, w, h, nMip, 0, fmt, pool, "
                                     "texture_.address() )") ||
        !texture_)
    {
        texture_.reset();
        return false;
    }
    recordLevels(false, alpha, false);
    return true;
}

void RenITexBody::recordLevels(bool oneBitAlpha, bool alpha, bool colourKey)
{
    renD3DChecker().checkResult(texture_->getLevelDesc(0, &descr_),
                                "TexBody:1228 texture_->GetLevelDesc(0, &descr_)");
    format_ = RenPixelFormat(texture_.get());
    hasAlpha_ = format_.alphaBits() > 0 && (oneBitAlpha || alpha);
    translucent_ = hasAlpha_ && !colourKey && !oneBitAlpha;
    levelCount_ = texture_->getLevelCount();
    totalBytes_ = 0;
    residentBytes_ = 0;
    for (std::uint32_t i = 0; i < levelCount_; ++i)
    {
        gfx::SurfaceDesc d;
        renD3DChecker().checkResult(texture_->getLevelDesc(i, &d), "TexBody:1187 texture_->GetLevelDesc(i, &d)");
        totalBytes_ += d.size;
        if (i >= levelOfDetail_)
            residentBytes_ += d.size;
    }
    texture_->setLOD(levelOfDetail_);
}

void RenITexBody::apply(gfx::Device* pDevice, std::uint32_t stage) const
{
    renD3DChecker().checkResult(pDevice->setTexture(stage, texture_.get()),
                                "internal/texbody:22 pDev->d3dDevice()->SetTexture(stageNo, texture_)");
}

void RenITexBody::applyEnvironmentMapCoords(RenIDevice* pDevice, std::uint32_t stageNo) const
{
    static const gfx::Matrix sphereMap = [] {
        gfx::Matrix m = gfx::Matrix::identity();
        m.m[0][0] = 0.5f;
        m.m[1][1] = -0.5f;
        m.m[3][0] = 0.5f;
        m.m[3][1] = 0.5f;
        return m;
    }();
    pDevice->uvTransformStateManager().setTransform(stageNo, &sphereMap, false);
    RenTextureStateManager* pM = pDevice->pTextureStateManager();
    renD3DChecker().checkResult(
        pM->setState(stageNo, gfx::StageState::textureTransformFlags, gfx::transformFlags::count2),
        "TexBody:1213 pM->setState(stageNo, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2)");
    renD3DChecker().checkResult(
        pM->setState(stageNo, gfx::StageState::texCoordIndex, gfx::texCoordIndex::cameraSpaceReflection | stageNo),
        "TexBody:1214 pM->setState(stageNo, D3DTSS_TEXCOORDINDEX, 0x00030000 | stageNo)");
}

void RenITexBody::pin()
{
    if (texture_ && texture_->getPriority() != 999)
        texture_->setPriority(999);
}

void RenITexBody::unpin()
{
    if (texture_ && texture_->getPriority() == 999)
        texture_->setPriority(0);
}

bool RenITexBody::isPinned() const
{
    return texture_ && texture_->getPriority() == 999;
}

std::ostream& operator<<(std::ostream& out, const RenITexBody& body)
{
    return out << "texture " << body.path_ << " " << body.format_.name() << " (" << body.width() << "x"
               << body.height() << "x" << body.bitsPerPixel() << ") Mipmaps:" << body.levelCount_;
}
