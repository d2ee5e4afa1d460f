#pragma once
// A saved game's top-level item as far as the logic goes, for the tests, the harness and the
// benchmark: the cast of characters, which the screens' part holds, then the logic part, in one
// item (the wizards' characters are ids into the cast).

#include "game/logic/scenario/cast.hpp"
#include "game/logic/services/persistence.hpp"

#include "persistence/persistence.hpp"

namespace logictest
{
struct SavedGame
{
    VLLogCastOfCharacters* pCast;
    static const char* perClassName() { return "logictest::SavedGame"; }
    friend void perWrite(PerOstream& out, const SavedGame& game) { out << *game.pCast << VLLogPersistence::instance(); }
    friend void perRead(PerIstream& in, SavedGame& game)
    {
        in >> *game.pCast;
        if (!in.failed())
            in >> VLLogPersistence::instance();
    }
};
} // namespace logictest
