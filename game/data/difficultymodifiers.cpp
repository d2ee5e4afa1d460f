/*
 * Loads five tables of difficulty factors from a text file through one object that is both their
 * store and the parser's handler for level blocks. The constructor sets the factors to 1.0, then
 * for each top-level block points pTable_ at the table named and registers itself for the four
 * level words. The parser's calls to parse then fill one column of that table. pTable_ is the link
 * between the two, so it has to be set before the block is parsed.
 */
#include "game/data/difficultymodifiers.hpp"

#include "base/debugprint.hpp"
#include "system/datafile.hpp"
#include "utility/linetokeniser.hpp"

#include <ostream>

namespace
{
// The order has to match DifficultyLevel, because a word's index here becomes its column in the
// tables: "adept" is at 2, as is DIFFICULTY_ADEPT.
constexpr const char* levelWords[N_DIFFICULTY_LEVELS] = {"apprentice", "initiate", "adept", "wizard"};

void fill(VLPhysDifficultyModifiers::Table& table)
{
    for (auto& row : table)
        row.fill(1.0);
}

void print(std::ostream& out, const char* name, const VLPhysDifficultyModifiers::Table& table)
{
    out << name << std::endl;
    for (const auto& row : table)
    {
        for (double factor : row)
            out << " " << factor;
        out << std::endl;
    }
}
} // namespace

VLPhysDifficultyModifiers& VLPhysDifficultyModifiers::instance()
{
    static VLPhysDifficultyModifiers modifiers(SysPathName("data/DifficultyModifiers.dat"));
    return modifiers;
}

VLPhysDifficultyModifiers::VLPhysDifficultyModifiers(const SysPathName& path)
{
    // The tables have no initialisers of their own, so this has to come before the reading; a
    // level the file leaves out then keeps 1.0.
    for (Table* pTable : {&manaIncrement_, &manaDecrement_, &creatureCount_, &heal_, &maxMana_})
        fill(*pTable);

    const std::unique_ptr<std::istream> pStream = sysOpenDataFile(path);
    // Table and level words are compared exactly with lower-case literals, so without this
    // conversion a capital in the file would make a word unknown.
    UtlLineTokeniser tokeniser(*pStream, path, UtlLineTokeniser::CONVERT_TO_LOWER_CASE);
    for (; !tokeniser.finished(); tokeniser.parseNextLine())
    {
        pTable_ = tableNamed(tokeniser.tokens()[0]);
        UtilityParser parser(tokeniser, false);
        for (const char* pWord : levelWords)
            parser.addCustom(pWord, this);
        parser.parse();
        pTable_ = nullptr;
    }
}

VLPhysDifficultyModifiers::Table* VLPhysDifficultyModifiers::tableNamed(const string& word)
{
    if (word == "mana_increment")
        return &manaIncrement_;
    if (word == "mana_decrement")
        return &manaDecrement_;
    if (word == "creature_count")
        return &creatureCount_;
    if (word == "heal")
        return &heal_;
    if (word == "max_mana")
        return &maxMana_;
    return nullptr;
}

bool VLPhysDifficultyModifiers::parse(UtlLineTokeniser& tokeniser)
{
    std::size_t level = 0;
    // An unknown word runs the search to its end and leaves level at 4, one past the last column,
    // which the test for stored turns away.
    while (level < N_DIFFICULTY_LEVELS && tokeniser.tokens()[0] != levelWords[level])
        ++level;
    // The block is read to its end even when no table takes it, so the file stays in step.
    double passedOver[2] = {1.0, 1.0};
    const bool stored = pTable_ && level < N_DIFFICULTY_LEVELS;
    // Row first, then level: under "heal", an "adept" block with friend 0.5 and enemy 1.5 sets
    // heal_[0][2] to 0.5 and heal_[1][2] to 1.5.
    double* pFriend = stored ? &(*pTable_)[0][level] : &passedOver[0];
    double* pEnemy = stored ? &(*pTable_)[1][level] : &passedOver[1];
    UtilityParser parser(tokeniser, false);
    parser.addRequiredDouble("friend", pFriend);
    parser.addRequiredDouble("enemy", pEnemy);
    parser.parse();
    return true;
}

std::ostream& operator<<(std::ostream& out, const VLPhysDifficultyModifiers& modifiers)
{
    baseWriteDebugStart(out, "VLPhysDifficultyModifiers", &modifiers);
    print(out, "manaIncrement", modifiers.manaIncrement_);
    print(out, "manaDecrement", modifiers.manaDecrement_);
    print(out, "creatureCount", modifiers.creatureCount_);
    print(out, "heal", modifiers.heal_);
    print(out, "maxMana", modifiers.maxMana_);
    baseWriteDebugEnd(out, "VLPhysDifficultyModifiers", &modifiers);
    return out;
}
