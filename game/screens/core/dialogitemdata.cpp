/*
 * Reads the property lines of one item's block and gives out the resulting values. parse walks the
 * tokeniser over the block and passes each line to the implementation object, which holds the
 * values; the accessors and the debug output read them back from there.
 */
#include "game/screens/core/dialogitemdata.hpp"

#include "game/screens/core/impl/dialogitemdataimpl.hpp"

#include "base/debugprint.hpp"
#include "utility/linetokeniser.hpp"

#include <ostream>

VLGuiDialogItemData::VLGuiDialogItemData() : pImpl_(std::make_unique<VLGuiDialogItemDataImpl>()) {}

// The copy gets an implementation object of its own, so a block parsed into it changes nothing in
// the prototype.
VLGuiDialogItemData::VLGuiDialogItemData(const VLGuiDialogItemData& prototype)
    : pImpl_(std::make_unique<VLGuiDialogItemDataImpl>(*prototype.pImpl_))
{
}

VLGuiDialogItemData::~VLGuiDialogItemData() = default;

bool VLGuiDialogItemData::parse(UtlLineTokeniser& tokeniser)
{
    tokeniser.parseNextLine();
    // The end of the file is tested first, since only a line that was read has a first token.
    if (tokeniser.finished() || tokeniser.tokens()[0] != "{")
    {
        // The line read ahead belongs to the caller, whose next parseNextLine gets it again. At
        // the end of the file there is none to put back, and the item is complete either way.
        if (!tokeniser.finished())
            tokeniser.repeatCurrentLine();
        return true;
    }
    for (;;)
    {
        tokeniser.parseNextLine();
        if (tokeniser.finished())
            return false;
        // Blocks do not nest: the first line that starts with "}" ends this one.
        if (tokeniser.tokens()[0] == "}")
            return true;
        pImpl_->parseProperty(tokeniser.tokens());
    }
}

const MexTransform2d& VLGuiDialogItemData::position() const
{
    return pImpl_->transform();
}

float VLGuiDialogItemData::depth() const
{
    return pImpl_->depth();
}

const string& VLGuiDialogItemData::model() const
{
    return pImpl_->model();
}

const MexVec3& VLGuiDialogItemData::scale() const
{
    return pImpl_->scale();
}

const string& VLGuiDialogItemData::font() const
{
    return pImpl_->font();
}

std::int32_t VLGuiDialogItemData::horizontalAlignment() const
{
    return pImpl_->horizontalAlignment();
}

bool VLGuiDialogItemData::hasGainFocusSound() const
{
    // There is no separate flag: an empty name means no sound.
    return !pImpl_->gainFocusSound().empty();
}

const string& VLGuiDialogItemData::gainFocusSound() const
{
    return pImpl_->gainFocusSound();
}

bool VLGuiDialogItemData::hasProperty(std::string_view name) const
{
    return pImpl_->hasProperty(name);
}

ctl_vector<string> VLGuiDialogItemData::property(std::string_view name) const
{
    return pImpl_->property(name);
}

std::ostream& operator<<(std::ostream& out, const VLGuiDialogItemData& item)
{
    const VLGuiDialogItemDataImpl& impl = *item.pImpl_;
    baseWriteDebugStart(out, "VLGuiDialogItemData", &item);
    out << "position " << impl.transform() << std::endl
        << "depth " << impl.depth() << " scale " << impl.scale() << std::endl
        << "model " << impl.model() << " font " << impl.font() << " halign " << impl.horizontalAlignment()
        << " gain focus sound " << impl.gainFocusSound() << std::endl
        << "free properties " << impl.nSingleProperties() << " single, " << impl.nListProperties() << " lists"
        << std::endl
        << impl;
    baseWriteDebugEnd(out, "VLGuiDialogItemData", &item);
    return out;
}
