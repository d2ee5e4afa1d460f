// Scenario variables, their holders and the "variables" block.

#include "simulation/manager.hpp"
#include "simulation/metavariable.hpp"
#include "simulation/variableholder.hpp"

#include "persistence/persistence.hpp"
#include "persistence/pvector.hpp"
#include "testsupport/testfolder.hpp"
#include "utility/linetokeniser.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <tuple>

namespace
{
// A holder read from a script text.
std::unique_ptr<SimVariableHolder> readBlock(const std::string& script)
{
    std::istringstream in(script);
    UtlLineTokeniser tokeniser(in, SysPathName("test.scn"));
    // The holder registers with the SimManager when it is made and stays registered until the
    // caller lets go of it.
    auto holder = std::make_unique<SimVariableHolder>();
    readSimVariables(tokeniser, holder.get());
    // The reader stops on the closing brace without moving past it, so the brace must still be the
    // current line. Text that ran out before a brace would fail here.
    EXPECT_EQ(tokeniser.tokens().size() > 0 ? std::string(tokeniser.tokens()[0].c_str()) : "", "}");
    return holder;
}
} // namespace

TEST(SimMetaVariableTest, NumbersAndTextsKeepEachOther)
{
    SimMetaVariable variable("a", -42);
    EXPECT_EQ(variable.stringValue(), "-42");
    // The text is kept as given and the number is taken from its leading integer, so the zeros
    // survive in one and not in the other.
    variable.value(string("007"));
    EXPECT_EQ(variable.value(), 7);
    EXPECT_EQ(variable.stringValue(), "007");
    variable.value(string("12 apples"));
    EXPECT_EQ(variable.value(), 12);
    variable.value(string("apples"));
    EXPECT_EQ(variable.value(), 0);
    variable.value(string("  -5x"));
    EXPECT_EQ(variable.value(), -5);
    // Numbers beyond 32 bits read 0; the text stays.
    for (const auto& [text, value, fits] : {std::tuple{"2147483647", 2147483647, true},
                                            std::tuple{"-2147483648", -2147483647 - 1, true},
                                            std::tuple{"2147483648", 0, false},
                                            std::tuple{"-99999999999x", 0, false}})
    {
        // Starts at 1, a value that no row expects, so a 0 shows that the call wrote its result
        // even where it returns false.
        std::int32_t read = 1;
        EXPECT_EQ(SimMetaVariable::leadingInteger(string(text), &read), fits) << text;
        EXPECT_EQ(read, value) << text;
    }
    // This is 2 to the power 32 plus 5. Cut to 32 bits it would read 5, so the 0 shows that the
    // number is rejected and not wrapped.
    variable.value(string("4294967301"));
    EXPECT_EQ(variable.value(), 0);
    EXPECT_EQ(variable.stringValue(), "4294967301");
    variable.value(string("  -5x"));
    std::ostringstream text;
    text << variable;
    // One space parts the name from the text, and the text brings two of its own, which makes
    // three.
    EXPECT_EQ(text.str(), "a   -5x");
}

TEST(SimVariableHolderTest, ReadsDeclarationsOfOneTwoAndThreeWords)
{
    // The bounds 3 3 leave a span of zero, so the draw gives 3 whatever the random number is. The
    // line of four words declares nothing, and the reader never gets to the line after the brace.
    const auto holder = readBlock("variables\n{\nplain\nnamed word\nbounded 3 3\ntoo many words here\n}\nafter\n");
    ASSERT_TRUE(holder->contains("plain"));
    EXPECT_EQ(holder->variable("plain")->stringValue(), "0");
    EXPECT_EQ(holder->variable("named")->value(), 0);
    EXPECT_EQ(holder->variable("named")->stringValue(), "word");
    EXPECT_EQ(holder->variable("bounded")->value(), 3);
    EXPECT_FALSE(holder->contains("too"));
    EXPECT_FALSE(holder->contains("after"));
}

TEST(SimVariableHolderTest, RandomBoundsGiveValuesFromLowTowardsHigh)
{
    // The draw adds a fraction below 1 of the span to the low bound and cuts towards zero, so the
    // reachable ends depend on signs and order. For 5 10 a 9.9 gives 9, so 10 is out of reach; for
    // 10 5 a 5.4 gives 5, so both ends are possible; for -10 -5 a -5.5 gives -5.
    const struct
    {
        int low, high, least, most;
    } cases[] = {{5, 10, 5, 9}, {10, 5, 5, 10}, {-10, -5, -10, -5}, {-5, 5, -5, 4}, {0, 1, 0, 0}};
    for (const auto& c : cases)
    {
        std::ostringstream script;
        for (int i = 0; i < 200; ++i)
            script << "v" << i << ' ' << c.low << ' ' << c.high << '\n';
        script << "}\n";
        const auto holder = readBlock(script.str());
        std::map<int, int> seen;
        for (int i = 0; i < 200; ++i)
            ++seen[holder->variable(string(("v" + std::to_string(i)).c_str()))->value()];
        // The map is sorted by key, so its first and last entries are the smallest and largest
        // values drawn. The test checks limits and does not demand that each value turns up.
        EXPECT_GE(seen.begin()->first, c.least) << c.low << ' ' << c.high;
        EXPECT_LE(seen.rbegin()->first, c.most) << c.low << ' ' << c.high;
    }
}

TEST(SimVariableHolderTest, TheFirstOfANameIsFoundAndTheManagerAsksTheLastHolder)
{
    SimVariableHolder first;
    auto* pA = new SimMetaVariable("a", 1);
    first.add(pA);
    first.add(new SimMetaVariable("a", 2));
    // The second "a" is kept and owned too, but the name stays bound to the variable added first.
    EXPECT_EQ(first.variable("a"), pA);
    // Made after the first holder and therefore registered later, which is why its "a" hides the
    // other one in the manager.
    SimVariableHolder second;
    auto* pLater = new SimMetaVariable("a", 3);
    second.add(pLater);
    EXPECT_TRUE(SimManager::instance().isVariableDefined("a"));
    EXPECT_EQ(SimManager::instance().variable("a"), pLater);
    EXPECT_EQ(SimManager::instance().variable("b"), nullptr);

    // A removed variable is the caller's again.
    second.remove(pLater);
    EXPECT_FALSE(second.contains("a"));
    // With "a" gone from the later holder, the manager's search gets through to the earlier one.
    EXPECT_EQ(SimManager::instance().variable("a"), pA);
    delete pLater;
}

TEST(SimVariableHolderTest, AHolderReadBackFindsItsVariablesByName)
{
    const std::string file = (testsupport::workDir() / "holder.bin").string();
    {
        // The inner block destroys the stream and closes the file, so the data is on disk before
        // it is read back.
        SimVariableHolder holder;
        holder.add(new SimMetaVariable("gold", string("12 coins")));
        holder.add(new SimMetaVariable("gold", 5));
        holder.add(new SimMetaVariable("level", 3));
        std::ofstream out(file, std::ios::binary);
        PerOstream stream(out);
        stream << holder;
    }
    SimVariableHolder read;
    std::ifstream in(file, std::ios::binary);
    PerIstream stream(in);
    stream >> read;
    ASSERT_FALSE(stream.failed()) << stream.errorText();
    // The name lookup is not saved. It is rebuilt from the list in saved order, so the first
    // "gold" wins again after reading.
    EXPECT_EQ(read.variable("gold")->stringValue(), "12 coins");
    EXPECT_EQ(read.variable("gold")->value(), 12);
    EXPECT_EQ(read.variable("level")->value(), 3);
    std::ostringstream printed;
    read.print(printed);
    // Printing walks the list and not the lookup, so the hidden second "gold" appears as well.
    EXPECT_EQ(printed.str(), "gold 12 coins\ngold 5\nlevel 3\n");
}

namespace
{
// Two holders saved as one item, the second also holding a variable of the first's.
struct TwoHolders
{
    SimVariableHolder first;
    SimVariableHolder second;
    static const char* perClassName() { return "TwoHolders"; }
    friend void perWrite(PerOstream& out, const TwoHolders& holders) { out << holders.first << holders.second; }
    friend void perRead(PerIstream& in, TwoHolders& holders) { in >> holders.first >> holders.second; }
};
} // namespace

TEST(SimVariableHolderTest, AReadHolderOwnsOnlyVariablesThatComeWithIt)
{
    std::ostringstream target(std::ios::binary);
    {
        TwoHolders holders;
        SimMetaVariable* pShared = new SimMetaVariable("shared", 1);
        holders.first.add(pShared);
        holders.second.add(new SimMetaVariable("own", 2));
        // Puts one variable into two holders on purpose, a state that the saved item then carries.
        holders.second.add(pShared);
        EXPECT_TRUE(holders.second.holds(pShared));
        PerOstream out(target);
        out << holders;
        // Must happen before the block ends: both holders delete what they list, so the shared
        // variable would be deleted twice.
        holders.second.remove(pShared);
        EXPECT_FALSE(holders.second.holds(pShared));
    }
    std::istringstream source(target.str(), std::ios::binary);
    PerIstream in(source);
    TwoHolders read;
    in >> read;
    ASSERT_TRUE(in.failed()) << "a variable of two holders";
    EXPECT_NE(std::string(in.errorText()).find("second owner"), std::string::npos) << in.errorText();
    // The holder read first keeps the variable. The second must not list it, or the destruction of
    // both would delete it twice.
    EXPECT_TRUE(read.first.contains("shared"));
    EXPECT_FALSE(read.second.contains("shared"));
}
