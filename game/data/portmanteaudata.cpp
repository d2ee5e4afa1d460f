/*
 * Reads the brace block of one portmanteau entry into a shelf list, three talisman banks and three
 * weights, and can shuffle the names among them. The public class forwards to an Impl that owns
 * the data. read() runs readBlock, which hands each section to a smaller reader working on the
 * same tokeniser, so each reader must leave the tokeniser on the last line it used. If the block
 * held the randomised keyword, deal() then pools the names and spreads them again. After that the
 * accessors only look things up.
 */
#include "game/data/portmanteaudata.hpp"

#include "base/debugprint.hpp"
#include "containers/vector.hpp"
#include "game/data/textvalues.hpp"
#include "maths/basicrandom.hpp"
#include "utility/linetokeniser.hpp"

#include <array>
#include <cmath>
#include <ostream>

namespace
{
using Names = ctl_vector<string>;

// One generator for the pools of every portmanteau, seeded when first used.
MexBasicRandom& poolRandom()
{
    static MexBasicRandom random;
    return random;
}


// Moves to the next line; false at the end of the input.
bool advance(UtlLineTokeniser& tokeniser)
{
    // Moves first and tests afterwards, so the caller must be done with the current line. After
    // true, callers read tokens()[0] at once and rely on the line having a token.
    tokeniser.parseNextLine();
    return !tokeniser.finished();
}

// The next line must hold the "{" of a block or list.
bool openBrace(UtlLineTokeniser& tokeniser)
{
    return advance(tokeniser) && tokeniser.tokens()[0] == "{";
}
} // namespace

// Holds the lists and does the parsing and dealing for VLPhysPortmanteauData. Banks are indexed 0
// left, 1 central, 2 right in the three bank arrays.
class VLPhysPortmanteauDataImpl
{
public:
    VLPhysPortmanteauDataImpl()
    {
        shelf_.setPendingReserve(32);
        for (Names& bank : banks_)
            bank.setPendingReserve(32);
    }

    bool readBlock(UtlLineTokeniser& tokeniser);
    bool readNameList(UtlLineTokeniser& tokeniser, Names& names);
    void readBankLine(const UtlLineTokeniser::Tokens& tokens, int bank);
    bool readWeights(const UtlLineTokeniser::Tokens& tokens);
    void deal();

    bool isBankFull(int bank) const
    {
        // At or above, not equal: readNameList sets no limit, so a bank read from the file may
        // hold more than bankCapacity names.
        return static_cast<int>(banks_[bank].size()) >= VLPhysPortmanteauData::bankCapacity;
    }
    bool anyBankNotFull() const
    {
        for (int bank = 0; bank < VLPhysPortmanteauData::nBanks; ++bank)
            if (!isBankFull(bank))
                return true;
        return false;
    }

    Names shelf_;
    std::array<Names, VLPhysPortmanteauData::nBanks> banks_;
    // Filled from the number on each bank line; deal() sets all three back to 0.
    std::array<std::int32_t, VLPhysPortmanteauData::nBanks> emptyTalismans_{0, 0, 0};
    // Indexed by bank, so chaos comes first here, while weights_ runs law, neutral, chaos. The two
    // arrays must not share an index.
    std::array<Alignment, VLPhysPortmanteauData::nBanks> bankAlignments_{CHAOS, NEUTRAL, LAW};
    bool randomised_ = false;
    std::array<float, 3> weights_{1.0f, 1.0f, 1.0f};
};

// Reads sections in whatever order they come until the closing brace. The lists consume their own
// braces, so a "}" seen here ends the block. An unknown keyword, a faulty section or the end of
// the input gives false, and what was read up to then stays in the members.
bool VLPhysPortmanteauDataImpl::readBlock(UtlLineTokeniser& tokeniser)
{
    if (!openBrace(tokeniser))
        return false;
    for (;;)
    {
        if (!advance(tokeniser))
            return false;
        const UtlLineTokeniser::Tokens& tokens = tokeniser.tokens();
        if (tokens[0] == "}")
            return true;
        // The repository's tokeniser gives lower-case words, so the keyword is raised to match the
        // upper-case constants.
        const string keyword = vlPhysUpperCased(tokens[0]);
        if (keyword == "RANDOMISED" || keyword == "RANDOMIZED")
            randomised_ = true;
        else if (keyword == "INGREDIENT_SHELF")
        {
            if (!readNameList(tokeniser, shelf_))
                return false;
        }
        else if (keyword == "LEFT_TALISMAN_BANK" || keyword == "CENTRAL_TALISMAN_BANK" ||
                 keyword == "RIGHT_TALISMAN_BANK")
        {
            const int bank = keyword == "LEFT_TALISMAN_BANK" ? 0 : keyword == "CENTRAL_TALISMAN_BANK" ? 1 : 2;
            // Takes the count and alignment from the bank line before readNameList moves the
            // tokeniser on to the following lines.
            readBankLine(tokens, bank);
            if (!readNameList(tokeniser, banks_[bank]))
                return false;
        }
        else if (keyword == "ALIGNMENT")
        {
            if (!readWeights(tokens))
                return false;
        }
        else
            return false;
    }
}

// Appends the first word of each line up to the closing brace; further words on a line are
// ignored. Since it appends, a section given twice in a block adds to the same list.
bool VLPhysPortmanteauDataImpl::readNameList(UtlLineTokeniser& tokeniser, Names& names)
{
    if (!openBrace(tokeniser))
        return false;
    for (;;)
    {
        if (!advance(tokeniser))
            return false;
        const string& name = tokeniser.tokens()[0];
        if (name == "}")
            return true;
        names.push_back(name);
    }
}

// Takes the count from the second word and the alignment from the word after the first
// "alignment". For "left_talisman_bank 2 alignment law" bank 0 gets 2 empty talismans and LAW.
// Without an "alignment" word the bank keeps the alignment it had.
void VLPhysPortmanteauDataImpl::readBankLine(const UtlLineTokeniser::Tokens& tokens, int bank)
{
    emptyTalismans_[bank] = tokens.size() > 1 ? vlPhysLeadingInt(tokens[1]) : 0;
    for (std::size_t i = 0; i < tokens.size(); ++i)
    {
        // An exact lower-case comparison, which needs a tokeniser that converts to lower case.
        if (tokens[i] != "alignment")
            continue;
        // A bank line that ends with the word gives no alignment.
        if (i + 1 < tokens.size())
            bankAlignments_[bank] = alignmentFromName(tokens[i + 1]);
        break;
    }
}

// Scales the three weights to a vector of length 1. "alignment law 3 neutral 0 chaos 4" has length
// 5 and gives 0.6, 0 and 0.8. Fewer than seven words returns false, which makes readBlock give up
// the whole block.
bool VLPhysPortmanteauDataImpl::readWeights(const UtlLineTokeniser::Tokens& tokens)
{
    // ALIGNMENT law <n> neutral <n> chaos <n>: the words are not checked.
    if (tokens.size() < 7)
        return false;
    const double law = vlPhysLeadingDouble(tokens[2]);
    const double neutral = vlPhysLeadingDouble(tokens[4]);
    const double chaos = vlPhysLeadingDouble(tokens[6]);
    // The negated test below also catches NaN, for which every comparison is false, and isfinite
    // catches an infinite length. Either would spoil the division.
    const double length = std::sqrt(law * law + neutral * neutral + chaos * chaos);
    // Weights that give no direction keep the defaults.
    if (!(length > 0.0) || !std::isfinite(length))
        return true;
    weights_ = {static_cast<float>(law / length), static_cast<float>(neutral / length),
                static_cast<float>(chaos / length)};
    return true;
}

// Gathers all names from the shelf and the banks into one pool, fills the banks from it and puts
// the rest on the shelf. With 20 names, 18 fill the three banks of six and 2 go to the shelf; with
// 10, the shelf ends empty.
void VLPhysPortmanteauDataImpl::deal()
{
    Names pool;
    MexBasicRandom& random = poolRandom();
    auto gather = [&](Names& names) {
        while (!names.empty())
        {
            // Scaled by 2 and cut to a whole number, a draw from the lower half of the range gives
            // 0 and one from the upper half gives 1. The name joins the back or the front of the
            // pool accordingly.
            const int k = 2 * random.next() / MexBasicRandom::range();
            if (k == 0)
                pool.push_back(names.back());
            else
                pool.insert(pool.begin(), names.back());
            names.pop_back();
        }
    };
    // All four lists must be emptied before the dealing starts, or names left in a bank would take
    // up places in it.
    gather(shelf_);
    for (Names& bank : banks_)
        gather(bank);
    // Both conditions are needed: back() requires a name in the pool, and with every bank full no
    // draw could place one.
    while (!pool.empty() && anyBankNotFull())
    {
        // A freshly seeded generator for every draw.
        const int bank = 3 * MexBasicRandom().next() / MexBasicRandom::range();
        // The name stays in the pool and a new bank is drawn, so a full bank costs a draw but
        // loses no name.
        if (isBankFull(bank))
            continue;
        banks_[bank].push_back(pool.back());
        pool.pop_back();
    }
    while (!pool.empty())
    {
        shelf_.push_back(pool.back());
        pool.pop_back();
    }
    // The counts read from the bank lines do not apply to a dealt entry. Its bank alignments and
    // weights stay as read.
    emptyTalismans_.fill(0);
}

VLPhysPortmanteauData::VLPhysPortmanteauData() : pImpl_(new VLPhysPortmanteauDataImpl) {}

VLPhysPortmanteauData::~VLPhysPortmanteauData()
{
    // The Impl has this one owner, as the class cannot be copied.
    delete pImpl_;
}

bool VLPhysPortmanteauData::read(UtlLineTokeniser& tokeniser)
{
    // Dealing waits for the whole block, because the randomised keyword may stand before or after
    // the sections whose names it shuffles.
    const bool ok = pImpl_->readBlock(tokeniser);
    if (pImpl_->randomised_)
        pImpl_->deal();
    return ok;
}

int VLPhysPortmanteauData::shelfCount() const
{
    return static_cast<int>(pImpl_->shelf_.size());
}

// The index is not checked and must lie from 0 to shelfCount() - 1.
const string& VLPhysPortmanteauData::shelfItem(int index) const
{
    return pImpl_->shelf_[static_cast<std::size_t>(index)];
}

int VLPhysPortmanteauData::bankCount(int bank) const
{
    return static_cast<int>(pImpl_->banks_[bank].size());
}

// Neither index is checked: bank must be 0 to 2 and index below bankCount(bank).
const string& VLPhysPortmanteauData::bankItem(int bank, int index) const
{
    return pImpl_->banks_[bank][static_cast<std::size_t>(index)];
}

std::int32_t VLPhysPortmanteauData::emptyTalismans(int bank) const
{
    return pImpl_->emptyTalismans_[bank];
}

Alignment VLPhysPortmanteauData::bankAlignment(int bank) const
{
    return pImpl_->bankAlignments_[bank];
}

bool VLPhysPortmanteauData::isRandomised() const
{
    return pImpl_->randomised_;
}

float VLPhysPortmanteauData::alignmentWeight(int index) const
{
    return pImpl_->weights_[index];
}

bool VLPhysPortmanteauData::isBankFull(int bank) const
{
    return pImpl_->isBankFull(bank);
}

bool VLPhysPortmanteauData::anyBankNotFull() const
{
    return pImpl_->anyBankNotFull();
}

std::ostream& operator<<(std::ostream& out, const VLPhysPortmanteauData& data)
{
    baseWriteDebugStart(out, "VLPhysPortmanteauData", &data);
    out << "shelf";
    for (int i = 0; i < data.shelfCount(); ++i)
        out << " " << data.shelfItem(i);
    out << std::endl;
    for (int bank = 0; bank < VLPhysPortmanteauData::nBanks; ++bank)
    {
        // The alignment is written as its enumeration number, not as a word.
        out << "bank " << bank << " alignment " << static_cast<int>(data.bankAlignment(bank)) << " empty "
            << data.emptyTalismans(bank);
        for (int i = 0; i < data.bankCount(bank); ++i)
            out << " " << data.bankItem(bank, i);
        out << std::endl;
    }
    out << "weights " << data.alignmentWeight(0) << " " << data.alignmentWeight(1) << " " << data.alignmentWeight(2)
        << std::endl;
    baseWriteDebugEnd(out, "VLPhysPortmanteauData", &data);
    return out;
}
