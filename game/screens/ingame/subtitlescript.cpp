/*
 * Reads a whole conversation text when constructed and afterwards hands out the stored blocks by
 * index. Both constructors end in the same read, so a file and a plain stream are cut up alike.
 */
#include "game/screens/ingame/subtitlescript.hpp"

#include "system/datafile.hpp"
#include "system/metafile.hpp"
#include "system/pathname.hpp"

#include <istream>
#include <string>

class VLGuiSubtitleScriptImpl
{
public:
    VLGuiSubtitleScriptImpl()
    {
        blocks.reserve(2);
    }

    void read(std::istream& in)
    {
        std::string line;
        // Each pass collects one block. The end of the stream makes getline fail, which leaves the
        // inner loop and then ends this one too.
        while (in)
        {
            VLGuiSubtitleScript::Block block;
            block.reserve(4);
            while (std::getline(in, line))
            {
                // Stripped before the empty test, so a line holding just a carriage return still
                // ends a block.
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                if (line.empty())
                    break;
                block.push_back(string(line));
            }
            if (!block.empty())
                blocks.push_back(std::move(block));
        }
    }

    ctl_vector<VLGuiSubtitleScript::Block> blocks;
};

VLGuiSubtitleScript::VLGuiSubtitleScript(const SysPathName& path) : pImpl_(std::make_unique<VLGuiSubtitleScriptImpl>())
{
    std::unique_ptr<std::istream> pIn;
    if (SysMetaFile::useMetaFile())
    {
        // Without an entry the stream stays null and the disk is not tried.
        if (SysMetaFile().hasEntry(path))
            pIn = sysOpenDataFile(path);
    }
    else if (path.existsAsFile())
        pIn = sysOpenDiskFile(path);
    if (pIn && *pIn)
        pImpl_->read(*pIn);
}

VLGuiSubtitleScript::VLGuiSubtitleScript(std::istream& in) : pImpl_(std::make_unique<VLGuiSubtitleScriptImpl>())
{
    pImpl_->read(in);
}

VLGuiSubtitleScript::~VLGuiSubtitleScript() = default;

std::size_t VLGuiSubtitleScript::nBlocks() const
{
    return pImpl_->blocks.size();
}

const VLGuiSubtitleScript::Block& VLGuiSubtitleScript::block(std::size_t index) const
{
    return pImpl_->blocks.at(index);
}
