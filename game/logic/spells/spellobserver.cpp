/*
 * Gives the observer's virtual destructor its one definition, outside the header.
 */
#include "game/logic/spells/spellobserver.hpp"

VLLogSpellObserver::~VLLogSpellObserver() = default;
