// Saved physical actors: the stored form read back into the level's domain, the fix-up that
// brings back class, upgrades, race textures and topless models, and damaged records that fail
// the read cleanly.
#include "game/data/immobileactor.hpp"
#include "game/data/mobileactor.hpp"
#include "game/data/objectdata.hpp"
#include "game/data/physpersistence.hpp"
#include "game/data/tests/levelfixture.hpp"

#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "persistence/persistence.hpp"
#include "terrain/levelingame.hpp"
#include "world/domain.hpp"
#include "world/linkiterator.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

namespace
{
// Each test stores an actor with saved(), may damage the bytes, and gives them to read(). The
// marker 12345 written after the actor shows whether the reader took exactly the bytes the writer
// put out.
class SavedActorTest : public gdtest::ActorLevelTest
{
protected:
    static std::string saved(const VLPhysActor* pActor)
    {
        std::ostringstream target(std::ios::binary);
        {
            // The inner block ends the PerOstream before the string is taken, so nothing it may
            // still write on destruction is missed.
            PerOstream out(target);
            out << pActor;
            out << std::uint32_t(12345);
        }
        return target.str();
    }

    // The actor of the stored form and whether the value after it was read whole. A failed read
    // hands over what it made: deleted here, with the entity when one was placed.
    static VLPhysActor* read(const std::string& bytes, std::string* pError = nullptr, bool* pAfterOk = nullptr)
    {
        // The persistence object is shared by all reads, so each one starts cleared. Otherwise a
        // later fixUp() could meet actors of an earlier read.
        VLPhysPersistence::instance().clear();
        std::istringstream source(bytes, std::ios::binary);
        PerIstream in(source);
        VLPhysActor* pActor = nullptr;
        in >> pActor;
        // Stays 0 when the actor fails to read, so it cannot pass for the marker.
        std::uint32_t after = 0;
        if (!in.failed())
            in >> after;
        if (pError)
            *pError = in.failed() ? in.errorText() : "";
        // A reader that takes a few bytes too many or too few gets another value here, or fails,
        // even when the actor itself looks right.
        if (pAfterOk)
            *pAfterOk = !in.failed() && after == 12345;
        if (!in.failed())
            return pActor;
        // The qualified call asks the base class's own check, whatever a derived class says. The
        // entity goes first because it is reached through the actor.
        if (pActor && pActor->VLPhysActor::isComplete())
            delete &pActor->entity();
        delete pActor;
        // The failed actor is deleted by now, so nothing noted for it may be left for a later
        // fixUp().
        VLPhysPersistence::instance().clear();
        return nullptr;
    }

    // The stored form of a goblin upgraded the given number of times.
    std::string savedGoblin(int upgrades = 0)
    {
        auto* pGoblin = new VLPhysMobileActor(entityOf("goblin"), NO_RACE);
        for (int i = 0; i < upgrades; ++i)
            pGoblin->upgrade();
        std::string bytes = saved(pGoblin);
        delete pGoblin;
        return bytes;
    }

    // The stored form of a goblin upgraded twice, with both upgrade counters set to the count.
    std::string goblinWithUpgradeCount(std::uint32_t count)
    {
        // Two upgrades give both counters the value 2, the byte pattern searched for below.
        std::string bytes = savedGoblin(2);
        // The two framed counters (level, then index) follow the name, the transform and the race.
        const std::string two("\x02\x00\x00\x00", 4);
        // Skips 4 bytes of name length, the 6 letters of "goblin", 48 bytes of transform and 4 of
        // race, 62 in all, so that a 2 in one of those fields cannot be taken for a counter.
        std::size_t at = namePosition(bytes, "goblin") + 4 + 6 + 48 + 4;
        for (int counter = 0; counter < 2; ++counter)
        {
            at = bytes.find(two, at);
            EXPECT_NE(at, std::string::npos);
            std::memcpy(bytes.data() + at, &count, 4);
            // Moving past the patched counter matters when count is 2: the pattern is then still
            // there, and the second pass would find the first counter again.
            at += 4;
        }
        return bytes;
    }

    // Both raw forms of the model name: its length and its characters.
    static std::size_t namePosition(const std::string& bytes, const std::string& name)
    {
        // The length is part of the needle, so "goblin" does not match the start of "goblin_king",
        // whose stored length is 11 and not 6. The result is the offset of the length field, or
        // npos when the name is not stored.
        std::string needle(4, '\0');
        const auto n = static_cast<std::uint32_t>(name.size());
        std::memcpy(needle.data(), &n, 4);
        return bytes.find(needle + name);
    }
};
} // namespace

TEST_F(SavedActorTest, ACreatureSavedAfterTwoUpgradesComesBackUpgradedAfterTheFixUp)
{
    VLPhysPersistence::instance();
    const MexTransform3d place(MexPoint3d(7, 3, 0));
    auto* pGoblin = new VLPhysMobileActor(entityOf("goblin", place), RACE_2);
    pGoblin->upgrade();
    pGoblin->upgrade();
    W4dEntity* pHead = nullptr;
    ASSERT_TRUE(pGoblin->entity().findLink("head", &pHead));
    pHead->localTransform(MexTransform3d(MexPoint3d(0.1f, 0.2f, 0.7f)));
    // Kept to show later that the stamp is made anew on reading and not taken from the stored
    // form.
    const std::uint64_t storedStamp = pHead->localTransform().stamp();
    const std::string bytes = saved(pGoblin);
    // The original is gone before the read, so what the checks find must come from the bytes.
    delete &pGoblin->entity();
    delete pGoblin;

    bool afterOk = false;
    VLPhysActor* pRead = read(bytes, nullptr, &afterOk);
    ASSERT_NE(pRead, nullptr);
    EXPECT_TRUE(afterOk);
    ASSERT_TRUE(pRead->isMobile());
    auto* pMobile = static_cast<VLPhysMobileActor*>(pRead);
    EXPECT_EQ(pMobile->className(), "goblin") << "read with the initial class";
    // Reading and fixing up are two steps: until fixUp() runs, the actor knows its index of 2 but
    // still has the class the chain starts from.
    EXPECT_EQ(pMobile->upgradeIndex(), 2u);
    EXPECT_EQ(pMobile->race(), RACE_2);
    W4dEntity& entity = pRead->entity();
    // The parent is not given to the reader. It is the domain at the stored position.
    EXPECT_EQ(entity.pParent(), pLevel_->domainAt(MexPoint3d(7, 3, 0)));
    EXPECT_FLOAT_EQ(entity.globalTransform().position().x(), 7.0f);
    EXPECT_FLOAT_EQ(entity.globalTransform().position().y(), 3.0f);
    // pHead pointed into the deleted entity, so it is looked up again in the new one.
    ASSERT_TRUE(entity.findLink("head", &pHead));
    EXPECT_FLOAT_EQ(pHead->localTransform().position().z(), 0.7f) << "the link records";
    EXPECT_NE(pHead->localTransform().stamp(), storedStamp) << "a fresh stamp";

    // Index 2 is walked from goblin over goblin_chief to goblin_king, and the entity takes the
    // king's materials with it.
    VLPhysPersistence::instance().fixUp();
    EXPECT_EQ(pMobile->className(), "goblin_king");
    EXPECT_EQ(pMobile->upgradeIndex(), 2u);
    // The initial class stays goblin, as the upgrade index counts from there.
    EXPECT_EQ(pMobile->initialObjectData()->name(), "goblin");
    EXPECT_EQ(linkMaterials(entity, "torso"), std::vector<RenMaterial>{materials_.kingTorso});
    delete &entity;
    delete pRead;
}

TEST_F(SavedActorTest, ABuildingComesBackWithItsToplessModelHidden)
{
    VLPhysPersistence::instance();
    auto* pTower = new VLPhysImmobileActor(entityOf("tower", MexTransform3d(MexPoint3d(2, 2, 0))), NO_RACE);
    pTower->setToplessMode(1);
    // A precondition: with a composite tower the marker check below would not cover the form
    // without link records.
    ASSERT_FALSE(pTower->entity().isComposite());
    const std::string bytes = saved(pTower);
    delete pTower;

    bool afterOk = false;
    VLPhysActor* pRead = read(bytes, nullptr, &afterOk);
    ASSERT_NE(pRead, nullptr);
    EXPECT_TRUE(afterOk) << "no link records for an entity that is not composite";
    VLPhysPersistence::instance().fixUp();
    auto* pBuilding = static_cast<VLPhysImmobileActor*>(pRead);
    EXPECT_EQ(pBuilding->objectData()->name(), "tower");
    ASSERT_TRUE(pBuilding->hasToplessEntity());
    // Saved with mode 1, read back as 0: the topless model exists again but stays hidden, and the
    // normal one shows.
    EXPECT_EQ(pBuilding->toplessMode(), 0) << "the logic sets the mode again";
    EXPECT_FALSE(pBuilding->toplessEntity().visible());
    EXPECT_TRUE(pBuilding->entity().visible());
    delete &pRead->entity();
    delete pRead;

    // The actor is deleted, so after clear() the fix-up must run with nothing to do and not reach
    // for it.
    VLPhysPersistence::instance().clear();
    VLPhysPersistence::instance().fixUp();
}

TEST_F(SavedActorTest, AModelOfOtherLinksTakesAsManyRecordsAsItHasAndTheReadStaysInStep)
{
    VLPhysPersistence::instance();
    // Saved as a three-link goblin king, read as the mage of one link.
    W4dEntity* pEntity = entityOf("goblin_king");
    // The stored name picks the model on reading, while the link records come from the entity as
    // it was. Renaming before saving therefore gives three records to a model of one link.
    pEntity->name("mage");
    auto* pActor = new VLPhysMobileActor(pEntity, NO_RACE);
    W4dEntity* pTorso = nullptr;
    ASSERT_TRUE(pEntity->findLink("torso", &pTorso));
    pTorso->localTransform(MexTransform3d(MexPoint3d(0, 0, 0.25f)));
    const std::string bytes = saved(pActor);
    delete pActor;

    bool afterOk = false;
    VLPhysActor* pRead = read(bytes, nullptr, &afterOk);
    ASSERT_NE(pRead, nullptr);
    // The mage can use one record. The other two must still be read, or the marker would be taken
    // from the middle of them.
    EXPECT_TRUE(afterOk) << "every stored record is read";
    ASSERT_TRUE(pRead->entity().findLink("torso", &pTorso));
    EXPECT_FLOAT_EQ(pTorso->localTransform().position().z(), 0.25f);
    delete &pRead->entity();
    delete pRead;
}

TEST_F(SavedActorTest, DamagedLengthsAndUnknownModelsFailTheReadWithAMessage)
{
    VLPhysPersistence::instance();
    const std::string bytes = savedGoblin();
    const std::size_t at = namePosition(bytes, "goblin");
    // The patches below write at this offset, so the test must stop if the name was not found.
    ASSERT_NE(at, std::string::npos);

    // The first length is so near the top of 32 bits that adding 16 to it gives 0, so a sum could
    // slip past a limit. The second is an ordinary number that is still more than the stored bytes
    // that follow.
    const struct
    {
        const char* what;
        std::uint32_t length;
        const char* error;
    } cases[] = {{"a name longer than the file", 0xfffffff0u, "name length"},
                 {"a name past the bytes left", 4000u, "name length"}};
    for (const auto& c : cases)
    {
        std::string damaged = bytes;
        std::memcpy(damaged.data() + at, &c.length, 4);
        std::string error;
        EXPECT_EQ(read(damaged, &error), nullptr) << c.what;
        // The message is checked as well, because a read that ran on past the bad length could
        // fail later for another reason.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
    }

    // The link count follows the composite flag 1, after the name, the transform and the race.
    const std::size_t flag = bytes.find(std::string("\x01\x03\x00\x00\x00", 5), at + 4 + 6 + 48 + 4);
    ASSERT_NE(flag, std::string::npos);
    std::string manyLinks = bytes;
    const std::uint32_t huge = 0x00ffffffu;
    // Offset 1 steps over the flag byte, so the count alone changes, from 3 to 16777215.
    std::memcpy(manyLinks.data() + flag + 1, &huge, 4);
    std::string error;
    EXPECT_EQ(read(manyLinks, &error), nullptr);
    EXPECT_NE(error.find("link records"), std::string::npos) << error;

    std::string renamed = bytes;
    // "gobbin" has six letters like "goblin", so the length field and all later offsets stay right
    // and the unknown model is the one fault.
    renamed.replace(at + 4, 6, "gobbin");
    EXPECT_EQ(read(renamed, &error), nullptr);
    EXPECT_NE(error.find("gobbin"), std::string::npos) << error;

    // Without a level there is no domain to put the entity in, so even undamaged bytes must fail.
    VLPhysPersistence::instance().setLevel(nullptr);
    EXPECT_EQ(read(bytes, &error), nullptr);
    EXPECT_NE(error.find("level"), std::string::npos) << error;
    // The persistence object is shared, so the level is put back for what follows. The last
    // fixUp() must find nothing left by the failed reads.
    VLPhysPersistence::instance().setLevel(pLevel_.get());
    VLPhysPersistence::instance().fixUp();
}

TEST_F(SavedActorTest, AStoredUpgradeIndexBeyondTheClassChainFailsTheReadNamingIt)
{
    VLPhysPersistence::instance();
    // The chain goblin, goblin_chief, goblin_king has two upgrades, so 3 is the first index beyond
    // it. The other value must appear unsigned in the message, as 4294967280. As a signed number
    // it would be -16 and could pass a plain upper limit.
    for (const std::uint32_t count : {3u, 0xfffffff0u})
    {
        std::string error;
        EXPECT_EQ(read(goblinWithUpgradeCount(count), &error), nullptr) << count;
        EXPECT_NE(error.find("upgrade index " + std::to_string(count)), std::string::npos) << error;
        EXPECT_NE(error.find("\"goblin\""), std::string::npos) << error;
        EXPECT_NE(error.find("2 upgrades"), std::string::npos) << error;
    }
    // The counter-check: patched with the 2 it already holds, the same stored form reads well, so
    // the failures above come from the index and not from the patching.
    VLPhysActor* pRead = read(goblinWithUpgradeCount(2));
    ASSERT_NE(pRead, nullptr);
    VLPhysPersistence::instance().fixUp();
    EXPECT_EQ(pRead->objectData()->name(), "goblin_king");
    delete &pRead->entity();
    delete pRead;
}

TEST_F(SavedActorTest, ATruncatedActorFailsTheReadAndHandsOverWhatItMade)
{
    VLPhysPersistence::instance();
    const std::string bytes = savedGoblin();
    // Cut inside the class name, after the object's tag, inside the link records and before the
    // mobile part: each read fails, and the helper deletes what came back.
    const std::size_t at = namePosition(bytes, "goblin");
    // The third length ends 18 bytes behind the race. The last one cuts off the marker and the end
    // of the actor with it.
    for (const std::size_t length : {std::size_t(10), std::size_t(23), at + 4 + 6 + 48 + 4 + 10 + 8, bytes.size() - 30})
    {
        std::string error;
        EXPECT_EQ(read(bytes.substr(0, length), &error), nullptr) << length;
        EXPECT_NE(error.find("Damaged data"), std::string::npos) << length << ": " << error;
    }
}

namespace
{
// The goblin king upgrades to a goblin again: goblin, goblin_chief, goblin_king, goblin.
class CyclicSavedActorTest : public SavedActorTest
{
protected:
    std::string parmData() override
    {
        std::string text = gdtest::actorParmData();
        const std::string king = "class goblin_king\n{\n";
        // Puts the line first inside the goblin_king block. The searched text must match the class
        // data exactly, line ends included.
        text.insert(text.find(king) + king.size(), "upgrade goblin\n");
        return text;
    }
};
} // namespace

TEST_F(CyclicSavedActorTest, TheChainCountsTheCycleOnce)
{
    VLPhysPersistence::instance();
    std::string error;
    // The chain is goblin to goblin_chief, to goblin_king, to goblin: three upgrades, and then it
    // repeats. Counting must stop at the first class met again, or it would never end and any
    // index would seem valid.
    EXPECT_EQ(read(goblinWithUpgradeCount(822085630u), &error), nullptr);
    EXPECT_NE(error.find("upgrade index 822085630, beyond the 3 upgrades"), std::string::npos) << error;

    // Index 3 is the last valid one and leads back to goblin. The class then equals the initial
    // one, but the index must stay 3 and not fall back to 0.
    const struct
    {
        std::uint32_t count;
        const char* className;
    } cases[] = {{2, "goblin_king"}, {3, "goblin"}};
    for (const auto& c : cases)
    {
        VLPhysActor* pRead = read(goblinWithUpgradeCount(c.count), &error);
        ASSERT_NE(pRead, nullptr) << error;
        // Each round fixes up its own actor before deleting it, since the next read() clears what
        // is pending.
        VLPhysPersistence::instance().fixUp();
        EXPECT_EQ(pRead->upgradeIndex(), c.count);
        EXPECT_EQ(pRead->objectData()->name(), c.className);
        EXPECT_EQ(pRead->initialObjectData()->name(), "goblin");
        delete &pRead->entity();
        delete pRead;
    }
}
