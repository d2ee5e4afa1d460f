#pragma once
// What the diplomacy screen's title and rows share. vlGuiReadTextTruncation reads a truncation
// item: "MaxLengthBeforeTruncation" (a decimal width; missing or unreadable leaves no limit) and
// "TruncatedStringEnd", a name of "data/strings.dat" whose localised text is the ending (empty for
// a name the file lacks). vlGuiTruncatedText cuts a text to it on the given text's font.
// vlGuiWizardPortraitTexture is the portrait texture of a session record's wizard index (empty
// for an index or class the data lack).

#include "containers/string.hpp"

#include <cstdint>
#include <optional>
#include <string_view>

class VLGuiDialogData;
class VLGuiDialogText;

struct VLGuiTextTruncation
{
    std::optional<double> maxWidth;
    string ending;
};

VLGuiTextTruncation vlGuiReadTextTruncation(const VLGuiDialogData& dialog, std::string_view itemName);
string vlGuiTruncatedText(const VLGuiDialogText& text, const string& shown, const VLGuiTextTruncation& truncation);
string vlGuiWizardPortraitTexture(std::uint8_t wizardMesh);
