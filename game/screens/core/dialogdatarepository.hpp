#pragma once
// VLGuiDialogDataRepository: the store of everything read from the dialog files
// ("Data/Preload_Dialog.dat", read when the preload screen is built, and "Data/Dialog.dat", read by
// the global preload): the dialogs and the prototype items, by name without regard to case. It only
// grows: the first definition of a name wins, across files, and nothing is removed or reloaded.
// Screens ask it for their dialog and build their scaffold and widgets from the dialog's items.
//
// A dialog file, read in lower case with tokens between blanks and tabs ("//" and "/* */"
// comments and "#include" as the line tokeniser has them): at the top level only two lines mean
// anything, every other line is skipped.
//     dialog name                          then its block (VLGuiDialogData)
//     prototype_item name [: base]         then an optional block of item properties
// A dialog line followed by anything but "{" defines nothing, and that line is not read again; a
// block that the end of the file cuts off discards the dialog or item being read. A prototype
// serves items and prototypes read after it, in the same file or a later one; a prototype line
// that defines nothing (no name, a known name) has its block read past.
//
// The process-wide repository is instance(); tools and tests may keep repositories of their own.

#include "containers/string.hpp"
#include "containers/vector.hpp"

#include <iosfwd>
#include <memory>
#include <string_view>

class SysPathName;
class VLGuiDialogData;
class VLGuiDialogDataRepositoryImpl;

class VLGuiDialogDataRepository
{
public:
    // Created empty on first use; its end at process exit deletes every dialog and prototype.
    static VLGuiDialogDataRepository& instance();

    VLGuiDialogDataRepository();
    ~VLGuiDialogDataRepository();
    VLGuiDialogDataRepository(const VLGuiDialogDataRepository&) = delete;
    VLGuiDialogDataRepository& operator=(const VLGuiDialogDataRepository&) = delete;

    // Reads one dialog file: from the packed archive when it is in use, else from disk. False only
    // for a file read from disk that does not exist; malformed lines are skipped without a message.
    bool load(const SysPathName& path);

    bool hasDialog(std::string_view name) const;
    // For a name that is not loaded: a warning naming it (once) and a shared empty dialog, so
    // that a screen built from incomplete data still runs.
    const VLGuiDialogData& dialogData(std::string_view name) const;
    // Every dialog's name, in the order of the names' text: for the tools that check dialog files.
    ctl_vector<string> dialogNames() const;

    const VLGuiDialogDataRepositoryImpl& impl() const { return *pImpl_; }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiDialogDataRepository& repository);

private:
    std::unique_ptr<VLGuiDialogDataRepositoryImpl> pImpl_;
};
