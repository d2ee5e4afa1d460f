/*
 * Holds the virtual destructor through which the bank deletes entries of derived types by base
 * pointer.
 */
#include "game/screens/ingame/resourcebankentry.hpp"

VLGuiResourceBankEntry::~VLGuiResourceBankEntry() = default;
