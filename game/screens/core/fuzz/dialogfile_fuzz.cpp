// Fuzz harness of the dialog file reader: each input is a dialog file read, as the game reads it,
// into a repository of its own; every dialog and item read is then looked at through its
// accessors (an item's truncation width and ending among them) and printed.

#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogdatarepository.hpp"
#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/frontend/diplomacytexts.hpp"

#include "base/usererror.hpp"
#include "system/metafile.hpp"
#include "system/pathname.hpp"
#include "testsupport/fuzzsupport.hpp"

#include <cstddef>
#include <cstdint>
#include <ostream>

namespace
{
// Writes nothing: the prints only walk what was read.
std::ostream& discard()
{
    static std::ostream out(nullptr);
    return out;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    static const bool ready = [] {
        fuzzsupport::workDir();
        SysMetaFile::setUseMetaFile(false);
        BaseUserError::instance().setStream(&discard());
        return true;
    }();
    (void)ready;
    const std::string name = fuzzsupport::writeInput("dialogs.dat", pData, size);
    VLGuiDialogDataRepository repository;
    if (!repository.load(SysPathName(name)))
        __builtin_trap();
    std::size_t values = 0;
    for (const string& dialogName : repository.dialogNames())
    {
        const VLGuiDialogData& dialog = repository.dialogData(dialogName.view());
        values += dialog.textureGroups().size() + dialog.modelFiles().size() + (dialog.hasEnvironmentFile() ? 1 : 0);
        for (const string& tag : dialog.itemTags())
        {
            const VLGuiDialogItemData& item = dialog.itemData(tag.view());
            values += item.property(tag.view()).size() + item.property("width").size() + item.model().size();
            if (item.hasProperty("text_relative_depth") != !item.property("Text_Relative_Depth").empty())
                __builtin_trap();
            const VLGuiTextTruncation truncation = vlGuiReadTextTruncation(dialog, tag.view());
            values += (truncation.maxWidth ? 1 : 0) + truncation.ending.size();
        }
    }
    discard() << repository << values;
    return 0;
}
