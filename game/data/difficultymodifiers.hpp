#pragma once
// The difficulty modifiers of "data/DifficultyModifiers.dat": five tables of factors, each read
// as table[row][level], row 0 for a wizard friendly to the player's race and 1 for an enemy,
// the level a DifficultyLevel. Every factor starts at 1.0.
//     max_mana             (or mana_increment, mana_decrement, creature_count, heal)
//     {
//     adept                (or apprentice, initiate, wizard)
//     {
//     friend 0.5
//     enemy 1.5
//     }
//     }
// A top-level word that names no table has its block read and ignored.

#include "game/data/enumerations.hpp"
#include "system/pathname.hpp"
#include "utility/parser.hpp"

#include <array>
#include <iosfwd>

class VLPhysDifficultyModifiers : public UtilityParserHandler
{
public:
    using Row = std::array<double, N_DIFFICULTY_LEVELS>;
    using Table = std::array<Row, 2>;

    static VLPhysDifficultyModifiers& instance();

    // All factors 1.0, then the given file (the instance reads "data/DifficultyModifiers.dat").
    explicit VLPhysDifficultyModifiers(const SysPathName& path);

    const Table& manaIncrement() const { return manaIncrement_; }
    const Table& manaDecrement() const { return manaDecrement_; }
    const Table& creatureCount() const { return creatureCount_; }
    const Table& heal() const { return heal_; }
    const Table& maxMana() const { return maxMana_; }

    // Reads one level block into the table being read.
    bool parse(UtlLineTokeniser& tokeniser) override;

    friend std::ostream& operator<<(std::ostream& out, const VLPhysDifficultyModifiers& modifiers);

private:
    Table* tableNamed(const string& word);

    Table manaIncrement_;
    Table manaDecrement_;
    Table creatureCount_;
    Table heal_;
    Table maxMana_;
    // Only while the file is read; none while an unknown table's block is passed over.
    Table* pTable_ = nullptr;
};
