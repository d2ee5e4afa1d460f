#pragma once
// VLGuiDialogDataRepositoryImpl: the dialogs and prototype items read from the dialog files, each
// owned and kept under its lower-case name; the first definition of a name wins.

#include "containers/string.hpp"

#include <map>
#include <memory>
#include <set>
#include <string_view>

class UtlLineTokeniser;
class VLGuiDialogData;
class VLGuiDialogItemData;

class VLGuiDialogDataRepositoryImpl
{
public:
    VLGuiDialogDataRepositoryImpl();
    ~VLGuiDialogDataRepositoryImpl();
    VLGuiDialogDataRepositoryImpl(const VLGuiDialogDataRepositoryImpl&) = delete;
    VLGuiDialogDataRepositoryImpl& operator=(const VLGuiDialogDataRepositoryImpl&) = delete;

    // With the tokeniser on a "dialog" line: true when a dialog was added.
    bool addDialog(UtlLineTokeniser& tokeniser);
    // With the tokeniser on a "prototype_item" line: true when a prototype item was added.
    bool addPrototypeItem(UtlLineTokeniser& tokeniser);

    // Names are lower-cased before the lookup.
    bool hasPrototypeItem(std::string_view name) const;
    // Only for a known name.
    const VLGuiDialogItemData& prototypeItem(std::string_view name) const;

    bool hasDialog(std::string_view name) const;
    // Null for an unknown name.
    const VLGuiDialogData* dialog(std::string_view name) const;

    using Dialogs = std::map<string, std::unique_ptr<VLGuiDialogData>>;
    using PrototypeItems = std::map<string, std::unique_ptr<VLGuiDialogItemData>>;
    const Dialogs& dialogs() const { return dialogs_; }
    const PrototypeItems& prototypeItems() const { return prototypeItems_; }

    // True the first time a missing dialog of that name is asked for.
    bool firstReportOfMissingDialog(const string& key) const { return reportedMissing_.insert(key).second; }

private:
    Dialogs dialogs_;
    PrototypeItems prototypeItems_;
    mutable std::set<string> reportedMissing_;
};

// A copy of the text in lower case: the key of every name of the dialog files.
string vlGuiDialogKey(std::string_view name);
