// Fuzz harness of the resource banks' layout: each input is a dialog file read, as the game reads
// it, into a repository of its own; every item with a "Row_Stem" lays out a bank, which takes
// entries, loses one and deletes the rest, and every slot is looked at.

#include "game/screens/ingame/resourcebank.hpp"
#include "game/screens/ingame/resourcebankentry.hpp"

#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogdatarepository.hpp"
#include "game/screens/core/dialogitemdata.hpp"

#include "base/usererror.hpp"
#include "maths/transform2d.hpp"
#include "system/metafile.hpp"
#include "system/pathname.hpp"
#include "testsupport/fuzzsupport.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <ostream>

namespace
{
std::ostream& discard()
{
    static std::ostream out(nullptr);
    return out;
}

class Entry : public VLGuiResourceBankEntry
{
public:
    explicit Entry(VLGuiResourceBank& bank) : bank_(bank) { place(bank_.addEntry(this)); }
    ~Entry() override { bank_.removeEntry(this); }
    void place(const MexTransform2d& slot) override { x_ += slot.position().x(); }
    string entryName() const override { return string("entry"); }

private:
    VLGuiResourceBank& bank_;
    float x_ = 0;
};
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
    for (const string& dialogName : repository.dialogNames())
    {
        const VLGuiDialogData& dialog = repository.dialogData(dialogName.view());
        for (const string& tag : dialog.itemTags())
        {
            if (!dialog.itemData(tag.view()).hasProperty("row_stem"))
                continue;
            VLGuiResourceBank bank(dialog, tag.view());
            if (bank.slotCount() > 1024)
                __builtin_trap();
            float sum = 0;
            for (std::size_t i = 0; i <= bank.slotCount(); ++i)
                sum += bank.slot(i).position().x();
            for (int i = 0; i < 4; ++i)
                new Entry(bank);
            delete &bank.entry(1);
            bank.deleteAllEntries();
            if (bank.entryCount() != 0)
                __builtin_trap();
            discard() << bank << sum;
        }
    }
    return 0;
}
