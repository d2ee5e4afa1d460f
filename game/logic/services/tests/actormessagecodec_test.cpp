// The layouts of the actor creation and actor state messages: their bytes, what reading gives back,
// and the values that fail a writer or a reader.

#include "game/logic/services/actorstatemessages.hpp"
#include "game/logic/services/creationmessages.hpp"
#include "game/logic/services/messagebroker.hpp"
#include "game/logic/services/tests/servicesfixture.hpp"

#include "base/usererror.hpp"
#include "game/data/spelldatastore.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

namespace
{
using Bytes = std::vector<std::uint8_t>;

// Copies the message out of the buffer, so a test can write the next message into the same buffer
// and still compare this one. A failed writer is reported here without ending the test, and its
// bytes are returned all the same.
Bytes bytesOf(const VLLogMessageWriter& out)
{
    EXPECT_TRUE(out.ok());
    return Bytes(out.data(), out.data() + out.length());
}

// Little-endian pieces of an expected message.
struct Expected
{
    // Public so that a finished chain can end in .bytes and be compared directly with what a
    // writer produced.
    Bytes bytes;
    // A message opens with a zero byte and its type as a u32, so its first field starts at offset
    // 5. The offsets used in the tests below count from this header.
    explicit Expected(std::uint32_t type) { u8(0).u32(type); }
    // Returns the object itself, so the fields can be chained in the order they lie in the
    // message. The wider pieces are all built from this one.
    Expected& u8(std::uint8_t v)
    {
        bytes.push_back(v);
        return *this;
    }
    // The low byte goes first: 0x8000 becomes 00 80. u32 does the same with its halves, so
    // 0xA1B2C3D4 becomes D4 C3 B2 A1.
    Expected& u16(std::uint16_t v) { return u8(v & 0xFF).u8(v >> 8); }
    Expected& u32(std::uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
    Expected& f32(float v)
    {
        std::uint32_t bits = 0;
        // Copies the bit pattern instead of converting the number: 1.0f has to appear as 00 00 80
        // 3F, not as the integer 1.
        std::memcpy(&bits, &v, sizeof bits);
        return u32(bits);
    }
    // The identity's axes at a position, as the compressed transform carries them.
    Expected& transformAt(float x, float y, float z)
    {
        // Positions are u16 hundredths, with z shifted by 32768 so that heights below zero fit: z
        // = 3 gives 300 + 32768 = 33068. x and y have no such shift, so this helper needs them to
        // be zero or more. With a zero u16 and two axes of three floats, the transform takes 8 +
        // 24 = 32 bytes.
        u16(static_cast<std::uint16_t>(x * 100)).u16(static_cast<std::uint16_t>(y * 100));
        u16(static_cast<std::uint16_t>(z * 100 + 32768)).u16(0);
        return f32(1).f32(0).f32(0).f32(0).f32(1).f32(0);
    }
    Expected& text(const char* text)
    {
        for (; *text; ++text)
            u8(static_cast<std::uint8_t>(*text));
        // The terminating zero belongs to the text, so "bread" takes six bytes and an empty text
        // still takes one.
        return u8(0);
    }
};

// Three different coordinates, so that a swapped pair shows up in the bytes.
const MexTransform3d at123(MexPoint3d(1.0f, 2.0f, 3.0f));

// The tests share one buffer, which each write fills anew; a message needed after the next write
// must have gone through bytesOf first.
class ActorMessageCodec : public testing::Test
{
protected:
    void SetUp() override
    {
        // Class names travel as indexes into the loaded data, so the data has to be there before
        // the index is looked up. Turning the index back into the name proves that it really
        // stands for the goblin.
        logictest::useDemoData();
        goblin = VLLogMessageBroker::classNameIndex("goblin");
        ASSERT_EQ(VLLogMessageBroker::className(goblin), "goblin");
    }

    // A valid record whose numbers all differ, so that two fields written in each other's place
    // cannot cancel out. Tests that need a bad value change a single field of it.
    VLLogActorCreationRecord creation(std::uint32_t id) const
    {
        VLLogActorCreationRecord record;
        record.id = id;
        record.className = "goblin";
        record.race = 2;
        record.transform = at123;
        record.hitPoints = 25;
        record.maxHitPoints = 30;
        record.mana = 7;
        record.maxMana = 40;
        // Four different bytes make a wrong byte order visible.
        record.creationFlag = 0xA1B2C3D4;
        return record;
    }

    std::uint16_t goblin = 0;
    VLLogMessageBuffer buffer;
};
} // namespace

TEST_F(ActorMessageCodec, CreationMessagesAreFiftyThreeBytesInTheirLayouts)
{
    // The size is 5 header bytes, 2 for the id, 2 for the class, 4 for the race, 32 for the
    // transform and 8 for the rest: 53. For a wizard the last four bytes hold mana and maximum
    // mana; for the other actors the same place holds the creation flag.
    const Bytes wizard = bytesOf(vlLogWriteActorCreation(buffer, VLLogMessageType::CREATE_WIZARD, creation(301)));
    EXPECT_EQ(wizard, Expected(0).u16(301).u16(goblin).u32(2).transformAt(1, 2, 3).u16(25).u16(30).u16(7).u16(40).bytes);

    for (const VLLogMessageType type : {VLLogMessageType::CREATE_MOBILE_ACTOR, VLLogMessageType::CREATE_IMMOBILE_ACTOR})
    {
        const Bytes actor = bytesOf(vlLogWriteActorCreation(buffer, type, creation(301)));
        EXPECT_EQ(actor, Expected(static_cast<std::uint32_t>(type))
                             .u16(301).u16(goblin).u32(2).transformAt(1, 2, 3).u16(25).u16(30).u32(0xA1B2C3D4)
                             .bytes);
    }
    // Requests carry id 0 whatever the record says.
    for (const VLLogMessageType type : {VLLogMessageType::REQUEST_WIZARD, VLLogMessageType::REQUEST_MOBILE_ACTOR,
                                        VLLogMessageType::REQUEST_IMMOBILE_ACTOR})
    {
        const Bytes request = bytesOf(vlLogWriteActorCreation(buffer, type, creation(301)));
        ASSERT_EQ(request.size(), 53u);
        // Offsets 5 and 6 are the low and the high byte of the id. The record's 301 would put 0x2D
        // and 0x01 there.
        EXPECT_EQ(request[5], 0);
        EXPECT_EQ(request[6], 0);
    }
}

TEST_F(ActorMessageCodec, ObjectsCarryTheirTransformIdAndNameAndTheSpellMapIsSeventyOneBytes)
{
    // 5 header bytes, 32 for the transform, 2 for the id and 6 for the text with its zero make the
    // 45.
    VLLogObjectPlacementRecord food{at123, 44, "bread", 0, 0};
    EXPECT_EQ(bytesOf(vlLogWriteObjectPlacement(buffer, VLLogMessageType::CREATE_FOOD, food)),
              Expected(8).transformAt(1, 2, 3).u16(44).text("bread").bytes)
        << "a five-character name makes 45 bytes";
    // A mana sprite carries no name at all, not even an empty one: the record's last two numbers
    // follow the id as single bytes.
    VLLogObjectPlacementRecord sprite{at123, 45, "", 1, 0};
    EXPECT_EQ(bytesOf(vlLogWriteObjectPlacement(buffer, VLLogMessageType::CREATE_MANA_SPRITE, sprite)),
              Expected(11).transformAt(1, 2, 3).u16(45).u8(1).u8(0).bytes);

    // Only the position is sent, in the same hundredths as in a transform but without the zero u16
    // and the axes.
    EXPECT_EQ(bytesOf(vlLogWriteActorPosition(buffer, {17, MexPoint3d(1, 2, 3)})),
              Expected(2).u16(17).u16(100).u16(200).u16(33068).bytes);

    VLLogWizardSpellsRecord spells{301, {}};
    // The map starts at offset 7, after header and id, and spell n is bit n % 8 of byte 7 + n / 8.
    // Spell 1 gives byte 7, bit 1 (0x02); spell 511, the last, gives byte 7 + 63 = 70, bit 7
    // (0x80). Its 64 bytes bring the message to 71.
    spells.spells.set(1).set(300).set(511);
    const Bytes map = bytesOf(vlLogWriteWizardSpells(buffer, spells));
    ASSERT_EQ(map.size(), 71u);
    EXPECT_EQ(map[5] | map[6] << 8, 301);
    EXPECT_EQ(map[7], 0x02);
    EXPECT_EQ(map[44], 0x10) << "spell 300: byte 7 + 37, bit 4";
    EXPECT_EQ(map[70], 0x80);

    // These two bounds make the count below meaningful: spell 1 has to exist in the data, while
    // 300 and 511 have to lie beyond it.
    ASSERT_GT(VLPhysSpellDataStoreImpl::instance().nSpells(), 1u);
    ASSERT_LT(VLPhysSpellDataStoreImpl::instance().nSpells(), 300u);
    VLLogMessageReader in(map.data(), map.size());
    VLLogWizardSpellsRecord read;
    ASSERT_TRUE(vlLogReadWizardSpells(in, read));
    EXPECT_EQ(read.id, 301u);
    EXPECT_EQ(read.spells.count(), 1u) << "indexes beyond the spell data are ignored";
    EXPECT_TRUE(read.spells.test(1));
}

TEST_F(ActorMessageCodec, StateMessagesAreLaidOutAsTheTablesSay)
{
    // The record names the attacker second and the hit points third, and the bytes keep that
    // order. The hit points are signed, so -3 becomes 0xFFFD.
    EXPECT_EQ(bytesOf(vlLogWriteActorDamage(buffer, {17, 0, -3, true, 2})),
              Expected(5).u16(17).u16(0).u16(0xFFFD).u8(1).u8(2).bytes);
    struct Case
    {
        VLLogMessageType type;
        std::int32_t value;
        Bytes expected;
    };
    using T = VLLogMessageType;
    // After the id, activities and burials carry their value as a u32 and the others as a u16. A
    // damaged form and a death carry no value, so whatever the record holds there is not sent.
    const Case cases[] = {
        {T::HIT_POINTS, -40000, Expected(6).u16(17).u16(0x8000).bytes}, // saturated to the i16 range
        {T::MANA, 120, Expected(7).u16(17).u16(120).bytes},
        {T::REQUEST_CHANGE_RACE, 4, Expected(33).u16(17).u16(4).bytes},
        {T::CHANGE_RACE, 0, Expected(34).u16(17).u16(0).bytes},
        {T::UPGRADED, 3, Expected(49).u16(17).u16(3).bytes},
        {T::TRANSFORMATION, 1, Expected(54).u16(17).u16(1).bytes},
        {T::DAMAGED_FORM, 0, Expected(55).u16(17).bytes},
        {T::ACTIVITY_STARTED, 8, Expected(56).u16(17).u32(8).bytes},
        {T::ACTIVITY_ENDED, 6, Expected(57).u16(17).u32(6).bytes},
        {T::BURIED, 3, Expected(58).u16(17).u32(3).bytes},
        {T::DIED, 0, Expected(60).u16(17).bytes},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bytesOf(vlLogWriteActorValue(buffer, c.type, {17, c.value})), c.expected)
            << "type " << static_cast<int>(c.type);

    // The number after the position is sent as a u16.
    EXPECT_EQ(bytesOf(vlLogWriteRevived(buffer, {17, MexPoint3d(1, 2, 3), 2})),
              Expected(50).u16(17).u16(100).u16(200).u16(33068).u16(2).bytes);
    // Times in 1/256ths truncated toward zero; type 52's second time and both values truncated.
    const VLLogBurnRecord fire{17, 1.999, 3.7, -2, MexPoint3d(1, 2, 3), 9, "flame"};
    // The first time is 1.999 * 256 = 511.744, cut to 511. The value comes before the second time
    // here: -2 as 0xFE, then 3.7 cut to 3.
    EXPECT_EQ(bytesOf(vlLogWriteBurn(buffer, T::SET_ON_FIRE, fire)),
              Expected(52).u16(17).u16(511).u8(0xFE).u8(3).u16(100).u16(200).u16(33068).u32(9).text("flame").bytes);
    const VLLogBurnRecord effect{17, 0.5, 2.25, 200, MexPoint3d(1, 2, 3), 0, "flame"};
    // This type keeps fractions in both times, 0.5 * 256 = 128 and 2.25 * 256 = 576, puts the
    // value after them, and leaves out the u32 that the fire message has before its text.
    EXPECT_EQ(bytesOf(vlLogWriteBurn(buffer, T::BURN_EFFECT, effect)),
              Expected(53).u16(17).u16(128).u16(576).u8(200).u16(100).u16(200).u16(33068).text("flame").bytes);
}

TEST_F(ActorMessageCodec, WhatIsWrittenReadsBack)
{
    // 4899 is the highest id that passes; the next test shows 4900 refused.
    const Bytes sent = bytesOf(vlLogWriteActorCreation(buffer, VLLogMessageType::CREATE_WIZARD, creation(4899)));
    VLLogMessageReader in(sent.data(), sent.size());
    VLLogActorCreationRecord wizard;
    ASSERT_TRUE(vlLogReadActorCreation(in, VLLogMessageType::CREATE_WIZARD, wizard));
    EXPECT_EQ(wizard.id, 4899u);
    EXPECT_EQ(wizard.className, "goblin");
    EXPECT_EQ(wizard.race, 2);
    // Hundredths and the way back through floats need a tolerance.
    EXPECT_NEAR(wizard.transform.position().y(), 2.0f, 0.01f);
    EXPECT_EQ(wizard.hitPoints, 25);
    EXPECT_EQ(wizard.maxMana, 40);
    // The reader has to use up the whole message; bytes left over would mean that it and the
    // writer disagree on the layout.
    EXPECT_EQ(in.remaining(), 0u);

    const Bytes burn = bytesOf(vlLogWriteBurn(buffer, VLLogMessageType::BURN_EFFECT,
                                              {17, 0.5, 2.25, 200, MexPoint3d(1, 2, 3), 0, "flame"}));
    VLLogMessageReader burnIn(burn.data(), burn.size());
    VLLogBurnRecord read;
    ASSERT_TRUE(vlLogReadBurn(burnIn, VLLogMessageType::BURN_EFFECT, read));
    // Exact comparison works because both times are multiples of 1/256; a time such as 1.999 would
    // come back smaller.
    EXPECT_EQ(read.firstTime, 0.5);
    EXPECT_EQ(read.secondTime, 2.25);
    // 200 does not fit a signed byte, so this also shows that a burn effect's value is read as
    // unsigned.
    EXPECT_EQ(read.value, 200);
    EXPECT_EQ(read.effectName, "flame");
}

TEST_F(ActorMessageCodec, ValuesOutsideTheirRangesFailTheWriterOrTheReader)
{
    using T = VLLogMessageType;
    EXPECT_FALSE(vlLogWriteActorCreation(buffer, T::CREATE_MOBILE_ACTOR, creation(4900)).ok());
    VLLogActorCreationRecord badRace = creation(5);
    badRace.race = 9;
    EXPECT_FALSE(vlLogWriteActorCreation(buffer, T::CREATE_MOBILE_ACTOR, badRace).ok());
    // 8 is written without complaint in the table above, so 9 is the first activity code that
    // fails.
    EXPECT_FALSE(vlLogWriteActorValue(buffer, T::ACTIVITY_STARTED, {5, 9}).ok());
    EXPECT_FALSE(vlLogWriteActorValue(buffer, T::CHANGE_RACE, {5, -1}).ok());
    EXPECT_FALSE(vlLogWriteActorDamage(buffer, {5, 0, 1, false, 9}).ok());
    // An infinite time has no count of 1/256ths to be sent as.
    EXPECT_FALSE(vlLogWriteBurn(buffer, T::BURN_EFFECT,
                                {5, std::numeric_limits<double>::infinity(), 0, 0, MexPoint3d(), 0, "x"})
                     .ok());
    VLLogActorCreationRecord big = creation(5);
    // Too many hit points do not fail the writer, unlike a bad id or race: they are cut to the
    // greatest i16. They lie at offset 45, after 5 + 2 + 2 + 4 + 32 bytes.
    big.hitPoints = 40000;
    const Bytes saturated = bytesOf(vlLogWriteActorCreation(buffer, T::CREATE_MOBILE_ACTOR, big));
    EXPECT_EQ(saturated[45] | saturated[46] << 8, 32767) << "hit points as an i16";

    // Each case changes the bytes of a valid message at an offset; the reader must fail.
    struct Case
    {
        const char* what;
        T type;
        std::size_t offset;
        Bytes replacement;
    };
    const Bytes mobile = bytesOf(vlLogWriteActorCreation(buffer, T::CREATE_MOBILE_ACTOR, creation(5)));
    // Expected always puts the five header bytes in front, so the case below takes the NaN's own
    // four bytes from offset 5 on.
    const Bytes nan = Expected(0).f32(std::numeric_limits<float>::quiet_NaN()).bytes;
    // The id is at offset 5, the class at 7, the race at 9, the transform at 13 and the hit points
    // at 45. 0x24 0x13 is 0x1324 = 4900, and 0x00 0x80 is 32768, one above the limit. Offset 25 is
    // the second float of the first axis, as the axes start at 13 + 8 = 21.
    const Case cases[] = {
        {"world id 4,900", T::CREATE_MOBILE_ACTOR, 5, {0x24, 0x13}},
        {"world id 0 in a creation", T::CREATE_MOBILE_ACTOR, 5, {0, 0}},
        {"race 9", T::CREATE_MOBILE_ACTOR, 9, {9}},
        {"a class past the list", T::CREATE_MOBILE_ACTOR, 7, {0xFF, 0xFF}},
        {"hit points above 32,767", T::CREATE_MOBILE_ACTOR, 45, {0x00, 0x80}},
        {"a NaN axis", T::CREATE_MOBILE_ACTOR, 25, Bytes(nan.begin() + 5, nan.end())},
    };
    for (const Case& c : cases)
    {
        // A fresh copy for each case, so that a refusal can only come from that case's own bytes.
        Bytes message = mobile;
        std::copy(c.replacement.begin(), c.replacement.end(), message.begin() + static_cast<long>(c.offset));
        VLLogMessageReader in(message.data(), message.size());
        VLLogActorCreationRecord record;
        EXPECT_FALSE(vlLogReadActorCreation(in, c.type, record)) << c.what;
    }
    struct ValueCase
    {
        T type;
        Bytes message;
    };
    // Spelled out byte by byte, since the writer itself refuses a value such as activity 9. 0xFFFF
    // is race -1 as an i16, and in the last case the value is fine but the id 4900 is not.
    const ValueCase values[] = {
        {T::ACTIVITY_STARTED, Expected(56).u16(5).u32(9).bytes}, {T::CHANGE_RACE, Expected(34).u16(5).u16(9).bytes},
        {T::REQUEST_CHANGE_RACE, Expected(33).u16(5).u16(0xFFFF).bytes},
        {T::TRANSFORMATION, Expected(54).u16(5).u16(2).bytes},   {T::BURIED, Expected(58).u16(5).u32(9).bytes},
        {T::HIT_POINTS, Expected(6).u16(4900).u16(1).bytes},
    };
    for (const ValueCase& c : values)
    {
        VLLogMessageReader in(c.message.data(), c.message.size());
        VLLogActorValueRecord record;
        EXPECT_FALSE(vlLogReadActorValue(in, c.type, record)) << "type " << static_cast<int>(c.type);
    }
    // The text's zero is missing and the message ends after the letter, so the reader must fail at
    // the end of the data instead of searching on past it.
    const Bytes unterminated = Expected(53).u16(5).u16(1).u16(1).u8(1).u16(0).u16(0).u16(0).u8('a').bytes;
    VLLogMessageReader in(unterminated.data(), unterminated.size());
    VLLogBurnRecord burn;
    EXPECT_FALSE(vlLogReadBurn(in, T::BURN_EFFECT, burn));
}
