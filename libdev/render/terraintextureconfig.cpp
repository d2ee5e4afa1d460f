/*
 * The constructor reads the rule once and sets its on/off flag last, so an early return leaves the
 * rule off. After that, matches compares a path with the stored folders as text, and sizeFor asks
 * the image and the current device for their sizes. sizeFor does not call matches itself, so the
 * caller has to pair the two.
 */
#include "render/terraintextureconfig.hpp"

#include "render/capabilities.hpp"
#include "render/imagefileinfo.hpp"
#include "render/impl/devicei.hpp"

#include "system/datafile.hpp"
#include "system/metafile.hpp"
#include "system/pathname.hpp"
#include "utility/linetokeniser.hpp"
#include "utility/parser.hpp"

#include <algorithm>
#include <ostream>
#include <string>

namespace
{
bool lineIs(const UtlLineTokeniser& tokeniser, std::string_view keyword)
{
    // The keyword must be alone on its line. It is written in lower case here because the
    // tokeniser lowers what it reads.
    return !tokeniser.finished() && tokeniser.tokens().size() == 1 && tokeniser.tokens()[0] == keyword;
}

// Paths reach the rule with either separator.
std::string withSlashes(std::string_view path)
{
    std::string text(path);
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}
} // namespace

RenTerrainTextureConfig::RenTerrainTextureConfig(const SysPathName& fileName)
{
    // With the archive on, a missing disk file proves nothing, so the open below decides.
    if (!SysMetaFile::useMetaFile() && !fileName.existsAsFile())
        return;
    const std::unique_ptr<std::istream> pIn = sysOpenDataFile(fileName);
    if (!pIn || !pIn->good())
        return;
    UtlLineTokeniser tokeniser(*pIn, fileName, UtlLineTokeniser::CONVERT_TO_LOWER_CASE);
    if (lineIs(tokeniser, "baseterrainfolder"))
    {
        UtilityParser parser(tokeniser, false);
        parser.addRequiredString("Path", &baseFolder_);
        parser.parse();
        tokeniser.parseNextLine();
    }
    // This section is recognised as the first line or straight after the folder block, not
    // elsewhere.
    if (lineIs(tokeniser, "exceptions:"))
    {
        exceptionFolders_.reserve(8);
        // Each token up to the end of the file is taken as a folder; those that do not exist are
        // dropped.
        for (tokeniser.parseNextLine(); !tokeniser.finished(); tokeniser.parseNextLine())
            for (const string& token : tokeniser.tokens())
                if (SysPathName(token).existsAsDirectory())
                    exceptionFolders_.push_back(token);
    }
    enabled_ = !baseFolder_.empty() && SysPathName(baseFolder_).existsAsDirectory();
}

bool RenTerrainTextureConfig::matches(std::string_view path) const
{
    if (!enabled_)
        return false;
    const std::string text = withSlashes(path);
    const std::string folder = withSlashes(baseFolder_);
    if (text.size() < folder.size() || text.compare(0, folder.size(), folder) != 0)
        return false;
    // An exception counts wherever it occurs in the path, not just at its start.
    return std::none_of(exceptionFolders_.begin(), exceptionFolders_.end(), [&text](const string& exception) {
        return text.find(withSlashes(exception)) != std::string::npos;
    });
}

// Each side is decided alone: with limits of 2048, a 4096 by 1024 image gives 2048 and 0. Zero
// stays where no clamp is needed, and for both sides when the image is invalid or there is no
// device.
void RenTerrainTextureConfig::sizeFor(std::string_view path, std::uint32_t* pWidth, std::uint32_t* pHeight) const
{
    *pWidth = *pHeight = 0;
    const RenImageFileInfo info(path);
    const RenIDevice* pDevice = RenIDevice::pRenIDev();
    if (!info.isValid() || !pDevice)
        return;
    const RenCapabilities& caps = pDevice->capabilities();
    if (info.width() > caps.maxTextureWidth())
        *pWidth = caps.maxTextureWidth();
    if (info.height() > caps.maxTextureHeight())
        *pHeight = caps.maxTextureHeight();
}

std::ostream& operator<<(std::ostream& out, const RenTerrainTextureConfig& config)
{
    out << "RenTerrainTextureConfig " << (config.enabled_ ? "on" : "off") << " folder " << config.baseFolder_
        << " exceptions";
    for (const string& exception : config.exceptionFolders_)
        out << " " << exception;
    return out;
}
