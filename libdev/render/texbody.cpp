/*
 * Creates a device texture from an image file or blank, keeps its format, alpha and size facts,
 * and sets it on texture stages. load takes hints from the file name, combines them with the
 * device's capabilities and the size rules, and creates the texture. Both load and createBlank
 * then go through recordLevels, which needs a texture in place and ends in recordSizes. Changing
 * the level of detail runs recordSizes again, so the byte totals and the device's setting move
 * together. Creation uses the global device and fails without one.
 */
#include "render/texbody.hpp"

#include "render/capabilities.hpp"
#include "render/d3dchecker.hpp"
#include "render/impl/devicei.hpp"
#include "render/impl/uvtransformstatemanager.hpp"
#include "render/texturestatemanager.hpp"
#include "render/terraintextureconfig.hpp"
#include "render/texturesizepolicy.hpp"
#include "render/txwlayout.hpp"

#include "base/environment.hpp"
#include "platform/gfx/device.hpp"
#include "platform/gfx/surface.hpp"
#include "platform/gfx/texture.hpp"
#include "platform/gfx/texturefile.hpp"
#include "system/pathname.hpp"
#include "system/pathresolver.hpp"

#include <algorithm>
#include <cctype>
#include <ostream>
#include <string>

namespace gfx = platform::gfx;

namespace
{
std::string lowerFileName(std::string_view path)
{
    // Accepts both kinds of separator, so "Maps/Stone_A.TGA" gives "stone_a.tga" and the family
    // patterns need only lower case.
    const std::size_t slash = path.find_last_of("/\\");
    std::string name(slash == std::string_view::npos ? path : path.substr(slash + 1));
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char above 127 may have.
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

// The pattern followed by a three-character extension ends the name.
bool endsInFamily(const std::string& name, std::string_view pattern, bool allowAtStart)
{
    // This guard keeps the unsigned subtraction below from wrapping round on short names.
    if (name.size() < pattern.size() + 3)
        return false;
    // For "stone_a.tga" and "_a." this is 11 - 3 - 3 = 5, the place of the underscore.
    const std::size_t at = name.size() - 3 - pattern.size();
    // A name that is nothing but the suffix, such as "_a.tga", belongs to the family only where
    // the caller allows it.
    if (at == 0 && !allowAtStart)
        return false;
    return std::string_view(name).substr(at, pattern.size()) == pattern;
}
} // namespace

RenTextureFamilies::RenTextureFamilies(std::string_view path)
{
    // The families are not exclusive: "_bt." sets both colourKey and bilinear. One-bit alpha is
    // separate from alpha, so "stone_a1.tga" has alpha false.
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
    // The body owns the layout; one set earlier is destroyed here.
    pLayout_ = std::move(pLayout);
}

bool RenITexBody::load(const string& path, const RenTextureSizePolicy& sizePolicy, bool use16BitFormats)
{
    RenIDevice* pDevice = RenIDevice::pRenIDev();
    if (!pDevice || !pDevice->d3dDevice())
        return false;
    const RenCapabilities& caps = pDevice->capabilities();
    const RenTextureFamilies families(path);

    // Applies only if the device's best 32-bit alpha format is a8r8g8b8, the format forced further
    // down.
    const bool cursorRule = caps.best32BitAlphaFormat() == gfx::Format::a8r8g8b8 && families.cursor;
    // Read once, at the first load that gets this far; later changes of the setting have no effect
    // on the running program.
    static const bool mipmaps = BaseEnvironment::instance().boolValue("Render", "Enable Mipmaps", true);
    std::uint32_t levels = mipmaps ? gfx::useDefault : 1;
    // Files of the colour-key family have opaque magenta turned transparent; 0 switches keying
    // off.
    const gfx::Colour key = families.colourKey ? 0xFFFF00FF : 0;

    // Terrain textures are only clamped to the device; the rest follow the size policy.
    static const RenTerrainTextureConfig terrain(SysPathName("TerrainTextureConfig.dat"));
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    if (terrain.matches(path))
        terrain.sizeFor(path, &width, &height);
    else
        sizePolicy.sizeFor(path, &width, &height);

    // Unknown leaves the choice to the file's own format. The rules below run from weak to strong:
    // one-bit alpha and colour key choose first and are exempt from the 16-bit rule, and the
    // cursor rule overrides both.
    gfx::Format format = gfx::Format::unknown;
    if (families.oneBitAlpha || families.colourKey)
        format = caps.oneBitAlphaFormat();
    // A device without 32-bit formats gets the standard formats even if 16 bits were not asked
    // for.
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
        gfx::createTextureFromFile(pDevice->d3dDevice(), resolved, width, height, levels, 0, format, gfx::Pool::managed,
                                   gfx::imageFilter::box, gfx::imageFilter::box, key, &info, texture_.address()),
        "TexBody:861 D3DXCreateTextureFromFileExA(dev, cstr, w,h, nMip, 0, fmt, pool, filt, filt, key, &info, 0, "
        "texture_.address())");
    if (!loaded || !texture_)
    {
        // A failed load leaves the body without a texture. Path, file name and recorded facts are
        // assigned only further down, after success.
        texture_.reset();
        return false;
    }
    path_ = path;
    const std::size_t slash = std::string_view(path).find_last_of("/\\");
    // Unlike the name used for the families, this one keeps its upper and lower case.
    fileName_ = slash == std::string_view::npos ? path : string(std::string_view(path).substr(slash + 1));
    // Must come before the mipmap colouring, which relies on levelCount_.
    recordLevels(families.oneBitAlpha, families.alpha, families.colourKey);
    bilinear_ = families.bilinear;
    oneBitAlpha_ = families.oneBitAlpha;

    static const bool mipmapColours = BaseEnvironment::instance().boolValue("Render", "Force Mipmap Colours", false);
    if (mipmapColours && levelCount_ > 1)
        fillMipmapColours();
    return true;
}

namespace
{
// A solid colour in a level's format; false for formats left as they are.
bool packColour(gfx::Format format, std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint8_t* pBytes,
                std::uint32_t* pSize)
{
    // Each channel keeps its top bits. Yellow (255, 255, 0) in r5g6b5 is 31 << 11 | 63 << 5 =
    // 0xFFE0, stored as the bytes E0, FF. Formats with alpha get it full.
    std::uint32_t value = 0;
    switch (format)
    {
    case gfx::Format::a8r8g8b8: value = 0xFF000000u | r << 16 | g << 8 | b; *pSize = 4; break;
    case gfx::Format::x8r8g8b8: value = r << 16 | g << 8 | b; *pSize = 4; break;
    case gfx::Format::r8g8b8: value = r << 16 | g << 8 | b; *pSize = 3; break;
    case gfx::Format::r5g6b5: value = (r >> 3) << 11 | (g >> 2) << 5 | b >> 3; *pSize = 2; break;
    case gfx::Format::x1r5g5b5: value = (r >> 3) << 10 | (g >> 3) << 5 | b >> 3; *pSize = 2; break;
    case gfx::Format::a1r5g5b5: value = 0x8000u | (r >> 3) << 10 | (g >> 3) << 5 | b >> 3; *pSize = 2; break;
    case gfx::Format::a4r4g4b4: value = 0xF000u | (r >> 4) << 8 | (g >> 4) << 4 | b >> 4; *pSize = 2; break;
    case gfx::Format::x4r4g4b4: value = (r >> 4) << 8 | (g >> 4) << 4 | b >> 4; *pSize = 2; break;
    default: return false;
    }
    // Little-endian texels: blue first for the three-byte format too.
    for (std::uint32_t i = 0; i < *pSize; ++i)
        pBytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
    return true;
}
} // namespace

// Level 1 blue, level 2 yellow, every deeper level red: shows which level is drawn where.
void RenITexBody::fillMipmapColours()
{
    // Starts at 1, so the full-size level keeps its image. A level that cannot be fetched or
    // locked is skipped and the others are still filled.
    for (std::uint32_t level = 1; level < levelCount_; ++level)
    {
        const std::uint32_t r = level == 1 ? 0 : 255;
        const std::uint32_t g = level == 2 ? 255 : 0;
        const std::uint32_t b = level == 1 ? 255 : 0;
        gfx::Ref<gfx::Surface> pSurf;
        if (!renD3DChecker().checkResult(texture_->getSurfaceLevel(level, pSurf.address()),
                                         "TexBody:925 texture_->GetSurfaceLevel(level,pSurf.address())") ||
            !pSurf)
            continue;
        gfx::LockedRect lockedRect;
        if (!renD3DChecker().checkResult(pSurf->lockRect(&lockedRect, nullptr, 0),
                                         "TexBody:928 pSurf->LockRect(&lockedRect,0,0)"))
            continue;
        gfx::SurfaceDesc ddsd;
        renD3DChecker().checkResult(pSurf->getDesc(&ddsd), "TexBody:932 pSurf->GetDesc(&ddsd)");
        std::uint8_t texel[4];
        std::uint32_t texelSize = 0;
        // An unsupported format only skips the filling, so the unlock below is still reached.
        if (packColour(ddsd.format, r, g, b, texel, &texelSize))
            for (std::uint32_t y = 0; y < ddsd.height; ++y)
            {
                // Rows are found by the pitch, which may be larger than width times texel size.
                std::uint8_t* pRow = static_cast<std::uint8_t*>(lockedRect.bits) + std::size_t(y) * lockedRect.pitch;
                for (std::uint32_t x = 0; x < ddsd.width; ++x)
                    std::copy(texel, texel + texelSize, pRow + std::size_t(x) * texelSize);
            }
        pSurf->unlockRect();
    }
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
        // The three-byte format is not used for blank textures; the device's standard opaque
        // format takes its place.
        if (format == gfx::Format::r8g8b8 || format == gfx::Format::unknown)
            format = caps.standardOpaqueFormat();
    }
    // Here unknown means that the device offers nothing suitable. There is no file to take a
    // format from, so creation is not tried.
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
    // The alpha argument stands in for the file-name family. With neither one-bit alpha nor a key,
    // a blank texture with alpha bits counts as translucent.
    recordLevels(false, alpha, false);
    return true;
}

void RenITexBody::recordLevels(bool oneBitAlpha, bool alpha, bool colourKey)
{
    renD3DChecker().checkResult(texture_->getLevelDesc(0, &descr_),
                                "TexBody:1228 texture_->GetLevelDesc(0, &descr_)");
    format_ = RenPixelFormat(texture_.get());
    // Alpha bits alone are not enough, because a plain texture may end up in a format that has
    // them; the family must ask for alpha as well. "_a1." textures then have alpha but are not
    // translucent.
    hasAlpha_ = format_.alphaBits() > 0 && (oneBitAlpha || alpha);
    translucent_ = hasAlpha_ && !colourKey && !oneBitAlpha;
    // Set before recordSizes, which loops over this count.
    levelCount_ = texture_->getLevelCount();
    recordSizes();
}

void RenITexBody::recordSizes()
{
    totalBytes_ = 0;
    residentBytes_ = 0;
    if (!texture_)
        return;
    for (std::uint32_t i = 0; i < levelCount_; ++i)
    {
        gfx::SurfaceDesc d;
        renD3DChecker().checkResult(texture_->getLevelDesc(i, &d), "TexBody:1187 texture_->GetLevelDesc(i, &d)");
        totalBytes_ += d.size;
        // Levels finer than the level of detail count only in the total. With levels of 16384,
        // 4096 and 1024 bytes and a level of detail of 1, the total is 21504 and the resident size
        // 5120.
        if (i >= levelOfDetail_)
            residentBytes_ += d.size;
    }
    // Tells the device which level is the finest to use, so the resident figure matches what it is
    // asked to keep.
    texture_->setLOD(levelOfDetail_);
}

void RenITexBody::apply(gfx::Device* pDevice, std::uint32_t stage) const
{
    renD3DChecker().checkResult(pDevice->setTexture(stage, texture_.get()),
                                "internal/texbody:22 pDev->d3dDevice()->SetTexture(stageNo, texture_)");
}

void RenITexBody::applyEnvironmentMapCoords(RenIDevice* pDevice, std::uint32_t stageNo) const
{
    // Maps x and y from -1..1 to 0..1 with v pointing down: u = 0.5x + 0.5 and v = 0.5 - 0.5y, so
    // (0, 1) gives (0.5, 0). The offsets sit in row 3 because generated coordinates have three
    // components followed by a 1.
    static const gfx::Matrix sphereMap = [] {
        gfx::Matrix m = gfx::Matrix::identity();
        m.m[0][0] = 0.5f;
        m.m[1][1] = -0.5f;
        m.m[3][0] = 0.5f;
        m.m[3][1] = 0.5f;
        return m;
    }();
    // Not forced, so the cache can drop the call if the stage already has this matrix.
    pDevice->uvTransformStateManager().setTransform(stageNo, &sphereMap, false);
    RenTextureStateManager* pM = pDevice->pTextureStateManager();
    renD3DChecker().checkResult(
        pM->setState(stageNo, gfx::StageState::textureTransformFlags, gfx::transformFlags::count2),
        "TexBody:1213 pM->setState(stageNo, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2)");
    // The generation mode is combined with the stage number, which stays as the coordinate set
    // index in the low bits.
    renD3DChecker().checkResult(
        pM->setState(stageNo, gfx::StageState::texCoordIndex, gfx::texCoordIndex::cameraSpaceReflection | stageNo),
        "TexBody:1214 pM->setState(stageNo, D3DTSS_TEXCOORDINDEX, 0x00030000 | stageNo)");
}

bool RenITexBody::raiseLevelOfDetail()
{
    // The coarsest level always remains: with three levels the value stops at 2. Adding on the
    // left also avoids levelCount_ - 1, which would wrap round for a count of 0.
    if (levelOfDetail_ + 1 >= levelCount_)
        return false;
    ++levelOfDetail_;
    recordSizes();
    return true;
}

bool RenITexBody::lowerLevelOfDetail()
{
    // The value is unsigned, so going below 0 would wrap round.
    if (levelOfDetail_ == 0)
        return false;
    --levelOfDetail_;
    recordSizes();
    return true;
}

bool RenITexBody::pin()
{
    // The priority 999 is itself the mark of a pinned texture; there is no separate flag. In the
    // managed pool a higher priority makes eviction less likely. The result is true even without a
    // texture.
    if (texture_ && texture_->getPriority() != 999)
        texture_->setPriority(999);
    return true;
}

void RenITexBody::unpin()
{
    // Resets only the pinning value, so a priority set for another purpose survives.
    if (texture_ && texture_->getPriority() == 999)
        texture_->setPriority(0);
}

bool RenITexBody::isPinned() const
{
    return texture_ && texture_->getPriority() == 999;
}

std::ostream& operator<<(std::ostream& out, const RenITexBody& body)
{
    // The size in brackets is width, height and bits per pixel, followed by the level count.
    return out << "texture " << body.path_ << " " << body.format_.name() << " (" << body.width() << "x"
               << body.height() << "x" << body.bitsPerPixel() << ") Mipmaps:" << body.levelCount_;
}
