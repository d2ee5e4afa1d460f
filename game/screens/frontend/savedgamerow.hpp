#pragma once
// The text of a saved game's row in the save and load menus: the save's calendar time as
// "Mon, Jan 05 12:34:56" (the "C" locale's names, the time as stored, no zone shift), three blanks
// and the save's name.

#include "containers/string.hpp"

class VLGuiCampaignDescriptor;

string vlGuiSavedGameRowText(const VLGuiCampaignDescriptor& descriptor);
