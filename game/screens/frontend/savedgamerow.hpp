#pragma once
// The text of a saved game's row in the save and load menus: the save's calendar time as
// "Mon, Jan 05 12:34:56" (the "C" locale's names, the time as stored, no zone shift), three blanks
// and the save's name. vlGuiAddSavedGameRow appends it to a list, shown cut to the list's width
// with the ending when it is wider; the entry's text and the save keep the whole name.

#include "containers/string.hpp"

#include <string_view>

class VLGuiCampaignDescriptor;
class VLGuiListBox;

string vlGuiSavedGameRowText(const VLGuiCampaignDescriptor& descriptor);
void vlGuiAddSavedGameRow(VLGuiListBox& list, const VLGuiCampaignDescriptor& descriptor, std::string_view ending);
