// The spell and enchantment messages: their bytes with the code and spell index carried whole, the
// values that fail a writer or a reader, and what this computer does with each it receives: who
// may send it, what a short one does, and which spell a received cast reaches with what.

#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/corpse.hpp"
#include "game/logic/actors/enchantmentcollection.hpp"
#include "game/logic/actors/enchantmentcontrol.hpp"
#include "game/logic/actors/enchantmentkinds.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/orders/istrategyqueue.hpp"
#include "game/logic/orders/spelltactictargeter.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/services/spellmessages.hpp"
#include "game/logic/services/tests/movingworld.hpp"
#include "game/logic/spells/spell.hpp"
#include "game/logic/spells/wizard.hpp"

#include "base/progressreporter.hpp"
#include "game/data/immobileactor.hpp"
#include "game/data/mobileactor.hpp"
#include "game/data/spelldatastore.hpp"
#include "maths/transform3d.hpp"
#include "testsupport/testfolder.hpp"
#include "world/entity.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>

using logictest::Bytes;
using logictest::bytesOf;
using T = VLLogMessageType;

namespace
{
// Places in the demo's spell list. Heal is the default spell of the helpers below, so a message
// made without naming a spell carries 2, 0 as its index bytes.
constexpr std::uint32_t healIndex = 2;
constexpr std::uint32_t fireboltIndex = 1;
constexpr std::uint32_t hasteIndex = 10;

// The demo's spells and more up to 312, so that indexes above 255 are held.
void widenSpellStore()
{
    // Up to 312 spells, however many the demo holds.
    const std::size_t demoSpells = VLPhysSpellDataStoreImpl::instance().nSpells();
    // The path is relative and the file is appended to, so the working folder must already be the
    // test's own copy, as useDemoData leaves it.
    std::ofstream spells("data/spells.dat", std::ios::app);
    // The loop starts at the demo's own count, which keeps the existing indexes in place and makes
    // each new name unique. With 20 demo spells it would add extra_20 to extra_311, 292 in all.
    for (std::size_t i = demoSpells; i < 312; ++i)
        spells << "spell\n{\nName extra_" << i
               << "\nSpellClass heal\nAlignment law\nAssociatedIngredient moonpetal\n"
                  "TextureName gui/icons/Texture32/spellbook.tga\nDisplayString ids_sp_heal\n"
                  "DescriptionString ids_sp_heal_d\nAggressive? no\nCost 10\nTargetedAt actor\nHealValue 1\n}\n";
    // Closed before the reload, since text still in the stream's buffer would not be in the file
    // that the store reads.
    spells.close();
    VLPhysSpellDataStoreImpl::instance().reload();
}

void restoreSpellStore()
{
    // Overwriting is needed: useDemoData skips files that exist, so a widened file left here would
    // still be in use for the next test in the same folder.
    std::filesystem::copy_file(testsupport::demoDir() / "data/spells.dat", "data/spells.dat",
                               std::filesystem::copy_options::overwrite_existing);
    // The store keeps what it last read, so putting the file back is not enough without reading it
    // again.
    VLPhysSpellDataStoreImpl::instance().reload();
}

// Fills the fields that the enchantment types share. The race, the fear point and the form's actor
// keep the record's defaults, so a caller sets those its type carries.
VLLogEnchantmentRecord enchantment(std::uint32_t actor, std::int32_t code, std::uint32_t spellIndex = healIndex)
{
    VLLogEnchantmentRecord record;
    record.actor = actor;
    record.code = code;
    record.spellIndex = spellIndex;
    return record;
}

Bytes cast(T type, std::uint32_t caster, std::uint32_t target, std::uint32_t spellIndex = healIndex)
{
    VLLogMessageBuffer buffer;
    // The point is fixed at (1, 2, 3) and goes out only with type 25, which in turn carries no
    // target. Callers therefore pass 0 as the target of a cast at a location.
    return bytesOf(vlLogWriteCast(buffer, type, {caster, target, MexPoint3d(1, 2, 3), spellIndex}));
}

Bytes enchant(T type, const VLLogEnchantmentRecord& record)
{
    VLLogMessageBuffer buffer;
    // The writer's verdict is not looked at here, so this is for records meant to be valid. Tests
    // of refused values call the writer directly and ask ok().
    return bytesOf(vlLogWriteEnchantment(buffer, type, record));
}

Bytes catchOf(std::int32_t race, const std::vector<VLLogCaughtActor>& caught)
{
    VLLogMessageBuffer buffer;
    // The centre is fixed at (1, 2, 3). An empty list is allowed and gives a message with a count
    // of 0.
    return bytesOf(vlLogWriteTornadoCatch(buffer, MexPoint3d(1, 2, 3), race, caught.data(), caught.size()));
}

// The message with the bytes from the offset on replaced.
Bytes patched(Bytes bytes, std::size_t offset, std::initializer_list<std::uint8_t> values)
{
    // Overwrites without changing the length, and nothing checks the bounds: offset plus the
    // number of values must stay within the message. The bytes come by value, so the caller's
    // message is left as it was. Numbers are given low byte first, as 0x3C, 0x01 for 316.
    std::copy(values.begin(), values.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
    return bytes;
}

// Codec tests that need no world, only the spell store, because a spell index is checked against
// the spells held. With 312 spells, 300 is valid and needs a second byte (0x012C), while 316 is
// out of range.
class SpellMessageCodec : public testing::Test
{
protected:
    void SetUp() override
    {
        logictest::useDemoData();
        widenSpellStore();
        // The other checks rest on this count. Were the store not widened, index 300 would be
        // refused and the layouts would seem wrong.
        ASSERT_EQ(VLPhysSpellDataStoreImpl::instance().nSpells(), 312u);
    }
    void TearDown() override { restoreSpellStore(); }

    // One buffer for all the writers of a test, so a later write may replace an earlier one's
    // bytes. A test that compares bytes takes them through the helpers above, which use a buffer
    // of their own.
    VLLogMessageBuffer buffer;
};
} // namespace

TEST_F(SpellMessageCodec, TheLayoutsCarryTheCodeAndTheSpellIndexWhole)
{
    // The point (1, 2, 3) in centimetres, z offset by 32,768.
    const Bytes point{0x64, 0, 0xC8, 0, 0x2C, 0x81};
    // Type 25 by hand: five header bytes with the type second, the caster in two bytes, six for
    // the point, then the spell index. All are low byte first, so z = 3 becomes 300 + 32,768 =
    // 33,068 = 0x812C, written 2C 81, and spell 300 becomes 2C 01.
    Bytes at = {0, 25, 0, 0, 0, 17, 0};
    at.insert(at.end(), point.begin(), point.end());
    at.insert(at.end(), {0x2C, 0x01});
    struct Case
    {
        const char* what;
        Bytes written;
        Bytes expected;
    };
    // A magic eye's code is 12 plus its race, so race 5 gives 17, the highest being 20 for race 8.
    // The race is also sent in a field of its own.
    VLLogEnchantmentRecord eye = enchantment(17, 12 + 5);
    eye.race = 5;
    VLLogEnchantmentRecord fear = enchantment(17, 3, 300);
    // Both values are exact in a float, so the bytes can be written down (1.5 is 0x3FC00000, -2 is
    // 0xC0000000) and the values read back can be compared with ==.
    fear.x = 1.5f;
    fear.y = -2.0f;
    VLLogEnchantmentRecord morph = enchantment(17, 9);
    morph.formActor = 18;
    // In types 39 to 42 the actor is at offset 5, the code in four bytes at 7, the spell index at
    // 11, and what the type adds from 13 on. In the eye's row the first 17 is therefore the actor
    // and the second the code. Type 43 has a single byte after the code in place of the index.
    const Case cases[] = {
        {"24 at an actor, spell 300", cast(T::CAST_AT_ACTOR, 17, 18, 300),
         {0, 24, 0, 0, 0, 17, 0, 18, 0, 0x2C, 0x01}},
        {"25 at a point", cast(T::CAST_AT_LOCATION, 17, 0, 300), at},
        {"26 on a corpse", cast(T::CAST_AT_CORPSE, 17, 0x0102, 300), {0, 26, 0, 0, 0, 17, 0, 2, 1, 0x2C, 0x01}},
        {"39 haste, spell 300", enchant(T::ENCHANTMENT_ADDED, enchantment(17, 5, 300)),
         {0, 39, 0, 0, 0, 17, 0, 5, 0, 0, 0, 0x2C, 0x01}},
        {"40 the magic eye of race 5", enchant(T::RACE_ENCHANTMENT_ADDED, eye),
         {0, 40, 0, 0, 0, 17, 0, 17, 0, 0, 0, 2, 0, 5, 0, 0, 0}},
        {"41 fear from (1.5, -2)", enchant(T::FEAR_ADDED, fear),
         {0, 41, 0, 0, 0, 17, 0, 3, 0, 0, 0, 0x2C, 0x01, 0, 0, 0xC0, 0x3F, 0, 0, 0, 0xC0}},
        {"42 morph into 18", enchant(T::MORPH_ADDED, morph), {0, 42, 0, 0, 0, 17, 0, 9, 0, 0, 0, 2, 0, 18, 0}},
        {"43 the magic eye of race 8 removed", enchant(T::ENCHANTMENT_REMOVED, enchantment(17, 20)),
         {0, 43, 0, 0, 0, 17, 0, 20, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.written, c.expected) << c.what;

    // Read back: 4 bits would have given 1 (bloodlust), 8 bits 44.
    VLLogMessageReader eyeIn(cases[4].written.data(), cases[4].written.size());
    // Used for both enchantment reads, so after each one only fields that its type carries are
    // checked.
    VLLogEnchantmentRecord read;
    ASSERT_TRUE(vlLogReadEnchantment(eyeIn, T::RACE_ENCHANTMENT_ADDED, read));
    EXPECT_EQ(read.code, 17);
    EXPECT_EQ(read.race, 5);
    // The readers pick their messages by place in the table: 4 is the eye, 5 the fear, 1 the cast
    // at a point. A row added above them moves these numbers.
    VLLogMessageReader fearIn(cases[5].written.data(), cases[5].written.size());
    ASSERT_TRUE(vlLogReadEnchantment(fearIn, T::FEAR_ADDED, read));
    EXPECT_EQ(read.spellIndex, 300u);
    EXPECT_EQ(read.x, 1.5f);
    EXPECT_EQ(read.y, -2.0f);
    VLLogMessageReader castIn(cases[1].written.data(), cases[1].written.size());
    VLLogCastRecord readCast;
    ASSERT_TRUE(vlLogReadCast(castIn, T::CAST_AT_LOCATION, readCast));
    EXPECT_EQ(readCast.spellIndex, 300u);
    EXPECT_EQ(readCast.caster, 17u);
    // Whole metres survive the conversion to centimetres and back, so the point can be compared
    // exactly.
    EXPECT_TRUE(readCast.point == MexPoint3d(1, 2, 3));
}

TEST_F(SpellMessageCodec, AFullTornadoCatchIs377BytesAndReadsBackRecordByRecord)
{
    // Thirty is the most one message carries; the tests below see 31 refused by the writer and by
    // the reader.
    std::vector<VLLogCaughtActor> caught(30);
    for (std::uint32_t i = 0; i < caught.size(); ++i)
        caught[i] = {100 + i, true, MexPoint3d(static_cast<float>(i), 5, 0)};
    // A record is 12 bytes (id 2, flags 4, point 6), or 6 without its point. The full message is
    // 17 + 30 * 12 = 377 bytes, and this one is 371.
    caught[7].hasPoint = false;
    const Bytes some = catchOf(4, caught);
    EXPECT_EQ(some.size(), 377u - 6) << "one record without its point";
    caught[7].hasPoint = true;
    const Bytes full = catchOf(4, caught);
    // Ties the constant to the real longest message, so a change of the layout or of the limit of
    // 30 shows up here.
    ASSERT_EQ(full.size(), vlLogLongestTornadoCatch);
    EXPECT_EQ(full.size(), 377u);
    // Offset 11 is past the header (5) and the centre (6). The 18 bytes are the race (4), the
    // count (2) and one whole record (12); y = 5 m is 500 = 0x01F4.
    EXPECT_EQ(Bytes(full.begin() + 11, full.begin() + 29),
              (Bytes{4, 0, 0, 0, 30, 0, 100, 0, 1, 0, 0, 0, 0, 0, 0xF4, 0x01, 0, 0x80}))
        << "race, count, then the first record: id, flags, the point (0, 5, 0)";

    VLLogTornadoCatchRecord read;
    VLLogMessageReader in(some.data(), some.size());
    ASSERT_TRUE(vlLogReadTornadoCatch(in, read));
    EXPECT_EQ(read.race, 4);
    EXPECT_TRUE(read.centre == MexPoint3d(1, 2, 3));
    ASSERT_EQ(read.count, 30u);
    // Record 7 lacks its point, so record 8 starts at 107 instead of 113. The checks of 8 and 29
    // show that the reader takes each record's length from its flags.
    EXPECT_FALSE(read.caught[7].hasPoint);
    EXPECT_EQ(read.caught[8].id, 108u);
    EXPECT_TRUE(read.caught[8].hasPoint);
    EXPECT_TRUE(read.caught[29].point == MexPoint3d(29, 5, 0));

    // Read into the record that still holds the 30 actors from above, so the count of 0 must come
    // from this message.
    const Bytes empty = catchOf(4, {});
    EXPECT_EQ(empty.size(), 17u);
    VLLogMessageReader emptyIn(empty.data(), empty.size());
    ASSERT_TRUE(vlLogReadTornadoCatch(emptyIn, read));
    EXPECT_EQ(read.count, 0u);
}

TEST_F(SpellMessageCodec, ValuesTheFieldsCannotCarryFailTheWriter)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Code 3 is fear, and y keeps its default, so the point's x alone is at fault.
    VLLogEnchantmentRecord fear = enchantment(17, 3);
    fear.x = nan;
    // Code 8 is a lure, which may go out as type 40, so what the writer refuses is race 9: races
    // end at 8.
    VLLogEnchantmentRecord race9 = enchantment(17, 8);
    race9.race = 9;
    struct Case
    {
        const char* what;
        VLLogMessageWriter out;
    };
    // Each row spoils one thing in a call that would otherwise pass. The limits are 312 spells,
    // codes 1 to 20, races up to 8 and 30 caught actors. The rows share one buffer, which does no
    // harm as only ok() is asked afterwards.
    const Case cases[] = {
        {"a spell index the data lack", vlLogWriteCast(buffer, T::CAST_AT_ACTOR, {17, 18, {}, 316})},
        {"a caster id of 4,900", vlLogWriteCast(buffer, T::CAST_AT_ACTOR, {4900, 18, {}, 1})},
        {"a cast of another type", vlLogWriteCast(buffer, T::ATTACK, {17, 18, {}, 1})},
        {"code 0", vlLogWriteEnchantment(buffer, T::ENCHANTMENT_ADDED, enchantment(17, 0))},
        {"code 21", vlLogWriteEnchantment(buffer, T::ENCHANTMENT_REMOVED, enchantment(17, 21))},
        {"race 9", vlLogWriteEnchantment(buffer, T::RACE_ENCHANTMENT_ADDED, race9)},
        {"a fear point not a number", vlLogWriteEnchantment(buffer, T::FEAR_ADDED, fear)},
        {"31 caught in one message",
         vlLogWriteTornadoCatch(buffer, MexPoint3d(), 1, std::vector<VLLogCaughtActor>(31, {5, false, {}}).data(), 31)},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(c.out.ok()) << c.what;
}

TEST_F(SpellMessageCodec, ReadersFailOutsideTheRangesAndPastTheEnd)
{
    // The writers refuse bad values, so valid messages are made first and then spoiled byte by
    // byte.
    const Bytes haste = enchant(T::ENCHANTMENT_ADDED, enchantment(17, 5));
    // The first record has no point and takes bytes 17 to 22, its flags at 19. The second has one
    // and takes 23 to 34, so the message is 35 bytes long.
    const Bytes twoCaught = catchOf(1, {{5, false, {}}, {6, true, MexPoint3d(1, 1, 0)}});
    struct Case
    {
        const char* what;
        T type;
        Bytes message;
    };
    // The offsets follow the layouts: in a cast at an actor or corpse the target is at 7 and the
    // spell at 9; in an enchantment the code is at 7, the spell at 11, the race or fear's x at 13
    // and y at 17; in a catch the count is at 15. Setting byte 8 makes the code 5 + 256 = 261,
    // which a reader of the low byte alone would take for haste.
    const Case cases[] = {
        {"spell index 316", T::CAST_AT_ACTOR, patched(cast(T::CAST_AT_ACTOR, 17, 18), 9, {0x3c, 0x01})},
        {"target id 0", T::CAST_AT_CORPSE, patched(cast(T::CAST_AT_CORPSE, 17, 18), 7, {0, 0})},
        {"code 0", T::ENCHANTMENT_ADDED, patched(haste, 7, {0})},
        {"code 21", T::ENCHANTMENT_ADDED, patched(haste, 7, {21})},
        {"code 5 + 2^8", T::ENCHANTMENT_ADDED, patched(haste, 8, {1})},
        {"spell index 0xFFFF", T::ENCHANTMENT_ADDED, patched(haste, 11, {0xFF, 0xFF})},
        {"race 9", T::RACE_ENCHANTMENT_ADDED, patched(enchant(T::RACE_ENCHANTMENT_ADDED, enchantment(17, 8)), 13, {9})},
        {"a fear point at infinity", T::FEAR_ADDED,
         patched(enchant(T::FEAR_ADDED, enchantment(17, 3)), 17, {0, 0, 0x80, 0x7F})},
        {"a caught count of 31", T::TORNADO_CATCH, patched(catchOf(1, {}), 15, {31})},
        {"a caught count beyond the records", T::TORNADO_CATCH, patched(twoCaught, 15, {3})},
        {"flags of 2", T::TORNADO_CATCH, patched(twoCaught, 19, {2})},
        {"a point running past the end", T::TORNADO_CATCH, patched(catchOf(1, {{5, false, {}}}), 19, {1})},
        {"the last point cut short", T::TORNADO_CATCH, Bytes(twoCaught.begin(), twoCaught.end() - 1)},
    };
    for (const Case& c : cases)
    {
        VLLogMessageReader in(c.message.data(), c.message.size());
        bool ok = true;
        if (c.type == T::TORNADO_CATCH)
        {
            VLLogTornadoCatchRecord record;
            ok = vlLogReadTornadoCatch(in, record);
            // A failed read must leave no actors in the record, not even those read before the
            // fault, so a caller looping over the count does nothing.
            EXPECT_EQ(record.count, 0u) << c.what;
        }
        else if (c.type == T::CAST_AT_ACTOR || c.type == T::CAST_AT_CORPSE)
        {
            VLLogCastRecord record;
            ok = vlLogReadCast(in, c.type, record);
        }
        else
        {
            VLLogEnchantmentRecord record;
            ok = vlLogReadEnchantment(in, c.type, record);
            // As with the catch's count, a failed read leaves code 0, which is no enchantment, and
            // not the value that was refused.
            EXPECT_EQ(record.code, 0) << c.what;
        }
        EXPECT_FALSE(ok) << c.what;
    }
}

namespace
{
// The moving world (the host drives race 1, the client race 3) with a wizard of race 3 that knows
// heal, a goblin of each race and a corpse.
class SpellMessageReceipt : public logictest::MovingWorld
{
protected:
    void SetUp() override
    {
        // The base class comes first: the scenario, the races and the two players used below are
        // its work.
        MovingWorld::SetUp();
        VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
        // The wizard is given a bare pointer to this, so the fixture keeps it as a member for as
        // long as the test runs.
        pCharacter_ = std::make_unique<VLLogCharacterData>(VLLogCharacterLabel("ann", "wizard_law"));
        // The wizard's class on the goblin's model.
        W4dEntity* pWizardEntity = VLLogActorMaker::makeEntityOnGround("goblin", MexTransform3d(MexPoint3d(20, 20, 0)));
        ASSERT_NE(pWizardEntity, nullptr);
        pWizardEntity->name("wizard_law");
        pWizard = VLLogActorMaker::newWizard(&scenario.raceProcess(3), pWizardEntity, pCharacter_.get());
        pWizard->addSpellByIndex(healIndex);
        ASSERT_TRUE(pWizard->knowsSpell(healIndex));
        // The case of a cast the wizard does not know uses firebolt, so it would prove nothing if
        // the wizard came with that spell.
        ASSERT_FALSE(pWizard->knowsSpell(fireboltIndex));
        wizard = idOf(pWizard);
        mine = idOf(makeCreature("goblin", 0, 10, 10, 1));
        theirs = idOf(makeCreature("goblin", 0, 12, 10, 3));
        W4dEntity* pEntity = VLLogActorMaker::makeEntityOnGround("goblin", MexTransform3d(MexPoint3d(14, 10, 0)));
        // A corpse is named in a message by its entity's client id, so a fixed one is set before
        // the corpse is made.
        corpse = 3333;
        pEntity->clientData(corpse);
        pCorpse = new Corpse(new VLPhysMobileActor(pEntity, static_cast<VLPhysRace>(1)), VLLogActor::CREATURE);
    }
    void TearDown() override
    {
        // The fixture made the corpse and deletes it itself, before the base class takes down the
        // world it stands in.
        delete pCorpse;
        MovingWorld::TearDown();
    }
    // Ids travel as 16 bits in these messages, hence the narrower type.
    static std::uint16_t idOf(const VLLogActor* pActor) { return static_cast<std::uint16_t>(pActor->clientData()); }

    // A corpse whose update does no work of its own. The tests only need one that can be found by
    // its id and stays as it was made.
    class Corpse : public VLLogCorpse
    {
    public:
        using VLLogCorpse::VLLogCorpse;
        double update(const double&, std::uint32_t) override { return 1.0; }
    };

    std::unique_ptr<VLLogCharacterData> pCharacter_;
    VLLogWizard* pWizard = nullptr;
    Corpse* pCorpse = nullptr;
    std::uint16_t wizard = 0;
    std::uint16_t mine = 0;
    std::uint16_t theirs = 0;
    std::uint16_t corpse = 0;
};
} // namespace

TEST_F(SpellMessageReceipt, ACastReachesTheWizardsSpellWithTheActorPointOrCorpseItNames)
{
    // The client drives race 3 and so the wizard, which makes all three casts its to send. They
    // differ only in what they are aimed at.
    receive(client, cast(T::CAST_AT_ACTOR, wizard, mine));
    receive(client, cast(T::CAST_AT_LOCATION, wizard, 0));
    receive(client, cast(T::CAST_AT_CORPSE, wizard, corpse));
    ASSERT_EQ(broker.casts.size(), 3u);
    EXPECT_EQ(broker.droppedCount(), 0u);
    // The messages carry just the index. All three must arrive at the one spell object that the
    // wizard holds for it, and not at a spell made for the cast.
    VLLogSpell* pHeal = pWizard->spell(healIndex);
    for (const logictest::TestBroker::Cast& c : broker.casts)
        EXPECT_EQ(c.pSpell, pHeal);
    EXPECT_EQ(broker.casts[0].cast.type, T::CAST_AT_ACTOR);
    EXPECT_EQ(broker.casts[0].cast.pTarget, &VLLogScenarioImpl::instance().actor(mine));
    EXPECT_EQ(broker.casts[1].cast.type, T::CAST_AT_LOCATION);
    EXPECT_TRUE(broker.casts[1].cast.point == MexPoint3d(1, 2, 3));
    EXPECT_EQ(broker.casts[2].cast.type, T::CAST_AT_CORPSE);
    // The corpse comes in a field of its own, apart from the target of a cast at an actor.
    EXPECT_EQ(broker.casts[2].cast.pCorpse, pCorpse);
}

TEST_F(SpellMessageReceipt, EachTypeIsTakenOnlyFromWhoMaySendItAndCastsOnlyWhatTheCasterKnows)
{
    // The client drives race 3, so an eye of that race (code 12 + 3 = 15) is its to lay, even on
    // the host's goblin.
    VLLogEnchantmentRecord eye = enchantment(mine, 12 + 3);
    eye.race = 3;
    VLLogEnchantmentRecord hostEye = eye;
    hostEye.race = 1;
    VLLogEnchantmentRecord fear = enchantment(mine, 3);
    fear.x = 4.0f;
    VLLogEnchantmentRecord morph = enchantment(wizard, 9);
    morph.formActor = mine;
    VLLogEnchantmentRecord goblinMorph = morph;
    goblinMorph.actor = theirs;
    const std::uint16_t unknown = 4321;
    // Lets the client have a caster of haste. Haste on the host's goblin is then taken with
    // haste's index, while the same enchantment with heal's index is dropped although the wizard
    // knows heal too.
    pWizard->addSpellByIndex(hasteIndex);
    struct Case
    {
        const char* what;
        bool fromClient;
        Bytes message;
        std::uint32_t dropped;
    };
    // A drop is counted when the sender may not send the message or a value in it is out of range.
    // A message from the right sender that finds no actor, corpse, spell or targeter to act on
    // does nothing and counts 0. Index 200 is patched in at offset 13, after the header, caster
    // and point, because the writer refuses an index the data lack. The rows run in order on one
    // world.
    const Case cases[] = {
        {"a cast by the wizard from the host", false, cast(T::CAST_AT_ACTOR, wizard, mine), 1},
        {"a cast of a spell the wizard does not know", true, cast(T::CAST_AT_ACTOR, wizard, mine, fireboltIndex), 0},
        {"a cast by a goblin without a targeter", true, cast(T::CAST_AT_ACTOR, theirs, mine), 0},
        {"a cast at an actor not here", true, cast(T::CAST_AT_ACTOR, wizard, unknown), 0},
        {"a cast naming no corpse", true, cast(T::CAST_AT_CORPSE, wizard, unknown), 0},
        {"a cast by a caster not here", true, cast(T::CAST_AT_LOCATION, unknown, 0), 0},
        {"a cast of an index the data lack", true, patched(cast(T::CAST_AT_LOCATION, wizard, 0), 13, {200}), 1},
        {"haste of the heal's index on the host's goblin from the client", true,
         enchant(T::ENCHANTMENT_ADDED, enchantment(mine, 5, healIndex)), 1},
        {"haste on the host's goblin by the client's caster of it", true,
         enchant(T::ENCHANTMENT_ADDED, enchantment(mine, 5, hasteIndex)), 0},
        {"fear (3) as type 39 from the goblin's driver", true, enchant(T::ENCHANTMENT_ADDED, enchantment(theirs, 3)),
         0},
        {"the client's magic eye", true, enchant(T::RACE_ENCHANTMENT_ADDED, eye), 0},
        {"the host's magic eye from the client", true, enchant(T::RACE_ENCHANTMENT_ADDED, hostEye), 1},
        {"fear from the goblin's driver", false, enchant(T::FEAR_ADDED, fear), 0},
        {"fear on the host's goblin from the client, which casts none", true, enchant(T::FEAR_ADDED, fear), 1},
        {"a morph from a player not driving the wizard", false, enchant(T::MORPH_ADDED, morph), 1},
        {"a morph of a goblin", true, enchant(T::MORPH_ADDED, goblinMorph), 0},
        {"iron skin removed by the host (a trap's stare)", false,
         enchant(T::ENCHANTMENT_REMOVED, enchantment(theirs, 7)), 0},
        {"haste removed from the host's goblin by the client", true,
         enchant(T::ENCHANTMENT_REMOVED, enchantment(mine, 5)), 1},
        {"pestilence removed from the host's goblin by the client's healer", true,
         enchant(T::ENCHANTMENT_REMOVED, enchantment(mine, 10)), 0},
        {"a removal for an actor not here", false, enchant(T::ENCHANTMENT_REMOVED, enchantment(unknown, 7)), 0},
        {"the client's tornado", true, catchOf(3, {{mine, false, {}}}), 0},
        {"the host's tornado from the client", true, catchOf(1, {{theirs, false, {}}}), 1},
    };
    for (const Case& c : cases)
    {
        receive(c.fromClient ? client : host, c.message);
        // Counts the drops of this one message, so a row does not depend on the drops before it.
        EXPECT_EQ(droppedByLast(), c.dropped) << c.what;
    }
    // None of the casts in the table may reach a spell, whether it was dropped or came to nothing.
    // The count of 0 alone would not show this.
    EXPECT_TRUE(broker.casts.empty());
}

TEST_F(SpellMessageReceipt, ReceivedEnchantmentsAreLaidByCodeAndRemovedWithoutABroadcast)
{
    // Race 5 is added to the client's own race 3. Without it race 5's eye would be refused for its
    // sender, and the check of the code against the race would not be reached.
    broker.setRacesOfPlayer(client, VLLogMessageBroker::raceBit(3) | VLLogMessageBroker::raceBit(5));
    VLLogActor& goblin = VLLogScenarioImpl::instance().actor(theirs);
    VLLogEnchantmentRecord eye = enchantment(theirs, 12 + 5);
    eye.race = 5;
    VLLogEnchantmentRecord wrongEye = eye;
    // 16 is a valid eye code, but race 4's, while the record still says race 5.
    wrongEye.code = 12 + 4;
    struct Case
    {
        const char* what;
        Bytes message;
        std::uint32_t dropped;
        std::size_t enchantments;
    };
    // The last column is the number on the goblin after the row, so the order counts: the eye
    // makes 1, haste 2, a second haste still 2, and its removal 1 again. Fear as type 39 and a
    // removal of a code not there change nothing but are no drops.
    const Case cases[] = {
        {"race 5's eye as code 17", enchant(T::RACE_ENCHANTMENT_ADDED, eye), 0, 1},
        {"an eye whose code is not 12 + its race", enchant(T::RACE_ENCHANTMENT_ADDED, wrongEye), 1, 1},
        {"haste", enchant(T::ENCHANTMENT_ADDED, enchantment(theirs, 5)), 0, 2},
        {"haste again: the first restarts", enchant(T::ENCHANTMENT_ADDED, enchantment(theirs, 5)), 0, 2},
        {"fear (3) as type 39", enchant(T::ENCHANTMENT_ADDED, enchantment(theirs, 3)), 0, 2},
        {"a spell index the store lacks", patched(enchant(T::ENCHANTMENT_ADDED, enchantment(theirs, 7)), 11, {200}), 1, 2},
        {"haste removed", enchant(T::ENCHANTMENT_REMOVED, enchantment(theirs, 5)), 0, 1},
        {"a removal of a code the goblin lacks", enchant(T::ENCHANTMENT_REMOVED, enchantment(theirs, 1)), 0, 1},
    };
    for (const Case& c : cases)
    {
        receive(client, c.message);
        EXPECT_EQ(droppedByLast(), c.dropped) << c.what;
        // The actor may have no collection at all, which counts as no enchantments.
        EXPECT_EQ(goblin.enchantments() ? goblin.enchantments()->list().size() : 0u, c.enchantments) << c.what;
    }
    // An eye's code depends on its race, so 12 + 5 = 17 is made by a cast.
    ASSERT_TRUE(goblin.hasEnchantment(static_cast<VLLogEnchantmentCode>(17)));
    // Haste has been removed again, so the eye is the one enchantment left and the front of the
    // list.
    const auto* pEye = dynamic_cast<const VLLogActorEnchantmentMagicEyeI*>(goblin.enchantments()->list().front());
    ASSERT_NE(pEye, nullptr);
    EXPECT_EQ(pEye->race(), 5);
    EXPECT_EQ(pEye->spellIndex(), static_cast<std::int32_t>(healIndex));
    EXPECT_TRUE(pEye->isActive());
}

namespace
{
// Keeps the information texts handed to the error reporter while it lives.
class ReportCollector : public BaseProgressReporter
{
public:
    // Hooks itself in as the error reporter when made and out again when destroyed, so the length
    // of its scope decides which reports it gets and none goes to an object that is gone.
    ReportCollector() { setErrorReporter(this); }
    ~ReportCollector() override { clearErrorReporter(); }
    // Texts are joined into one string and their second argument is ignored, so a test searches
    // for a part and does not compare the whole.
    void information(const char* pText, int) override { texts += pText; }
    std::string texts;

protected:
    float doReport(float) override { return 1.0f; }
    void doRefresh() override {}
};
} // namespace

// Marks a row that lays no enchantment. 0 is free for this since codes start at 1.
constexpr auto NOTHING = static_cast<VLLogEnchantmentCode>(0);

TEST_F(SpellMessageReceipt, TheStareLurePestilenceAndFearArriveByTypeAndAnUnknownCodeIsOnlyReported)
{
    // The lure below is of race 5 and the pestilence of race 3, and a race's enchantment is taken
    // only from a player who drives that race.
    broker.setRacesOfPlayer(client, VLLogMessageBroker::raceBit(3) | VLLogMessageBroker::raceBit(5));
    VLLogActor& goblin = VLLogScenarioImpl::instance().actor(theirs);
    VLLogEnchantmentRecord lure = enchantment(theirs, 8);
    lure.race = 5;
    VLLogEnchantmentRecord pestilence = enchantment(theirs, 10);
    pestilence.race = 3;
    VLLogEnchantmentRecord otherLure = lure;
    otherLure.race = 2;
    // Bloodlust is not among the enchantments laid with a race, so the reader accepts the record
    // and the code is turned down only when the enchantment is to be made.
    VLLogEnchantmentRecord bloodlustWithRace = enchantment(theirs, 1);
    bloodlustWithRace.race = 5;
    VLLogEnchantmentRecord fear = enchantment(theirs, 3);
    fear.x = 4.5f;
    fear.y = -1.0f;
    struct Case
    {
        const char* what;
        Bytes message;
        VLLogEnchantmentCode laid;
        const char* report;
    };
    // The four rows that lay something come first, and the checks after the loop find the lure and
    // the fear by this order. The reports name heal because the records carry the default spell
    // index.
    const Case cases[] = {
        {"the stare as type 39", enchant(T::ENCHANTMENT_ADDED, enchantment(theirs, 4)), VLLogEnchantmentCode::GORGON_STARE,
         ""},
        {"a lure of race 5", enchant(T::RACE_ENCHANTMENT_ADDED, lure), VLLogEnchantmentCode::LURE, ""},
        {"a pestilence of race 3", enchant(T::RACE_ENCHANTMENT_ADDED, pestilence), VLLogEnchantmentCode::PESTILENCE, ""},
        {"a fear from (4.5, -1)", enchant(T::FEAR_ADDED, fear), VLLogEnchantmentCode::FEAR, ""},
        {"fear as type 39", enchant(T::ENCHANTMENT_ADDED, enchantment(theirs, 3)), NOTHING,
         "The spell type heal is not recognised as a valid enchantment.\n"},
        {"bloodlust as type 40", enchant(T::RACE_ENCHANTMENT_ADDED, bloodlustWithRace), NOTHING,
         "The spell type heal is not recognised as a valid enchantment with race.\n"},
    };
    std::size_t count = 0;
    for (const Case& c : cases)
    {
        // A new collector for each message, so a report from one row cannot satisfy or spoil the
        // next.
        ReportCollector reports;
        receive(client, c.message);
        // An unknown code is no drop: the message was well formed and from the right player, and
        // the reporter is told instead.
        EXPECT_EQ(droppedByLast(), 0u) << c.what;
        // Running total of what should lie on the goblin: 1, 2, 3, 4, then 4 twice more for the
        // rows that lay nothing.
        count += c.laid == NOTHING ? 0 : 1;
        EXPECT_EQ(goblin.enchantments()->list().size(), count) << c.what;
        if (c.laid != NOTHING)
        {
            // New enchantments go to the end of the list, so the last one is this row's.
            EXPECT_EQ(goblin.enchantments()->list().back()->code(), c.laid) << c.what;
        }
        // (The heal spell's missing victim effect model is reported too.)
        if (*c.report)
            EXPECT_NE(reports.texts.find(c.report), std::string::npos) << c.what << ": " << reports.texts;
        else
            EXPECT_EQ(reports.texts.find("not recognised"), std::string::npos) << c.what;
    }
    // Second in the list, after the stare.
    const auto* pLure = dynamic_cast<const VLLogActorEnchantmentLureI*>(*std::next(goblin.enchantments()->list().begin()));
    ASSERT_NE(pLure, nullptr);
    EXPECT_EQ(pLure->race(), 5);
    const auto* pFear = dynamic_cast<const VLLogActorEnchantmentFearI*>(goblin.enchantments()->list().back());
    ASSERT_NE(pFear, nullptr);
    // Laid by a message, the fear is marked as a copy. It keeps the point it was sent but gives
    // the goblin no orders.
    EXPECT_TRUE(pFear->isCopy());
    EXPECT_EQ(pFear->fearPoint(), MexPoint2d(4.5f, -1.0f));
    EXPECT_TRUE(goblin.strategyQueue().isEmpty()) << "a copy gives no flight";

    // A lure of a race that the sender does not drive is not taken.
    receive(client, enchant(T::RACE_ENCHANTMENT_ADDED, otherLure));
    EXPECT_EQ(goblin.enchantments()->list().size(), count);
}

TEST_F(SpellMessageReceipt, AMessageOneByteShortOfItsLayoutIsDropped)
{
    VLLogEnchantmentRecord eye = enchantment(theirs, 15);
    eye.race = 3;
    VLLogEnchantmentRecord morph = enchantment(wizard, 9);
    morph.formActor = theirs;
    // Every message here is one the client may send, about actors that exist, so a missing byte is
    // the one reason left for a drop.
    std::vector<Bytes> messages{
        cast(T::CAST_AT_ACTOR, wizard, mine),
        cast(T::CAST_AT_LOCATION, wizard, 0),
        cast(T::CAST_AT_CORPSE, wizard, corpse),
        enchant(T::ENCHANTMENT_ADDED, enchantment(theirs, 5)),
        enchant(T::RACE_ENCHANTMENT_ADDED, eye),
        enchant(T::FEAR_ADDED, enchantment(theirs, 3)),
        enchant(T::MORPH_ADDED, morph),
        enchant(T::ENCHANTMENT_REMOVED, enchantment(theirs, 5)),
        catchOf(3, {}),
        catchOf(3, {{mine, true, MexPoint3d(1, 1, 0)}}),
    };
    // In step with the messages above. Header, caster, target and spell make 5 + 2 + 2 + 2 = 11;
    // an enchantment is 13, plus 4 for a race, 8 for a fear point or 2 for a form; a removal is
    // 12; a catch is 17, plus 12 for a record with its point.
    const std::size_t lengths[] = {11, 15, 11, 13, 17, 21, 15, 12, 17, 29};
    for (std::size_t i = 0; i < messages.size(); ++i)
    {
        Bytes& message = messages[i];
        EXPECT_EQ(message.size(), lengths[i]) << "type " << static_cast<int>(message[1]);
        // The whole message goes first as the control: it is taken, so the drop that follows can
        // only come from the byte removed.
        receive(client, message);
        EXPECT_EQ(droppedByLast(), 0u) << "type " << static_cast<int>(message[1]);
        message.pop_back();
        receive(client, message);
        EXPECT_EQ(droppedByLast(), 1u) << "type " << static_cast<int>(message[1]) << " one byte short";
    }
    // Six casts were sent, three whole and three short. The short ones must not reach the spell
    // with part of their fields read.
    EXPECT_EQ(broker.casts.size(), 3u) << "only the whole casts";
}

TEST_F(SpellMessageReceipt, ACastOfACreatureGoesThroughItsTargeterForTheSpell)
{
    VLLogMobileActor* pArcher = makeCreature("archer", 0, 16, 10, 3);
    ASSERT_NE(pArcher, nullptr);
    // The test needs one tactic exactly, so that a cast can reach the spell in no other way than
    // through this targeter.
    ASSERT_EQ(pArcher->spellTacticCount(), 1u);
    SpellTacticTargeter& targeter = pArcher->spellTactic(0);
    const std::uint16_t archer = idOf(pArcher);
    // Kept from before the casts, to show afterwards that a received cast does not move the time
    // of the targeter's next check.
    const double next = targeter.nextCheck();

    // A creature's spells are found through its targeters and not in a list of known spells as a
    // wizard's are. This one holds firebolt, so heal finds nothing.
    receive(client, cast(T::CAST_AT_ACTOR, archer, mine, healIndex));
    EXPECT_TRUE(broker.casts.empty()) << "no targeter of the archer holds heal";
    receive(client, cast(T::CAST_AT_ACTOR, archer, mine, fireboltIndex));
    ASSERT_EQ(broker.casts.size(), 1u);
    // The same object that the targeter holds, so the received cast and the archer's own casting
    // share one spell.
    EXPECT_EQ(broker.casts[0].pSpell, &targeter.spell());
    EXPECT_EQ(broker.casts[0].cast.pTarget, &VLLogScenarioImpl::instance().actor(mine));
    EXPECT_DOUBLE_EQ(targeter.nextCheck(), next) << "without a casting limit no cooldown";
}
