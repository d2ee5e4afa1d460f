#pragma once
// VLGuiSubtitleScript: the subtitle text of a conversation, cut into blocks: a block is a run of
// non-empty lines, ended by an empty line (several in a row make no empty block). Lines are kept
// as written, blanks included; a carriage return before the line feed is dropped. The file is
// read through the packed archive when it is in use, else from disk; a missing file gives no
// blocks.

#include "containers/string.hpp"
#include "containers/vector.hpp"

#include <cstddef>
#include <iosfwd>
#include <memory>

class SysPathName;
class VLGuiSubtitleScriptImpl;

class VLGuiSubtitleScript
{
public:
    using Block = ctl_vector<string>;

    explicit VLGuiSubtitleScript(const SysPathName& path);
    // From a stream, as the file is read.
    explicit VLGuiSubtitleScript(std::istream& in);
    ~VLGuiSubtitleScript();
    VLGuiSubtitleScript(const VLGuiSubtitleScript&) = delete;
    VLGuiSubtitleScript& operator=(const VLGuiSubtitleScript&) = delete;

    std::size_t nBlocks() const;
    const Block& block(std::size_t index) const;

private:
    std::unique_ptr<VLGuiSubtitleScriptImpl> pImpl_;
};
