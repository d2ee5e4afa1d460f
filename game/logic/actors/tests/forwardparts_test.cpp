// The inventory and the burn data that every actor holds before objects and fire exist: their
// queries, observers and saved forms, and the refusal of saved forms this program cannot hold.

#include "game/logic/actors/actorburndata.hpp"
#include "game/logic/actors/inventory.hpp"

#include "persistence/persistence.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace
{
// Gives the bytes that writing the value produces, which the tests read back, alter or compare.
template <class T>
std::string saved(const T& value)
{
    std::ostringstream target(std::ios::binary);
    {
        // The inner block ends the stream's life before the string is taken, so anything it writes
        // on destruction is in the result too.
        PerOstream out(target);
        out << value;
    }
    return target.str();
}

// Reads the value from the bytes and gives back an empty string on success or the stream's error
// text on failure, so a test can compare with "" and see the reason when it differs.
template <class T>
std::string load(const std::string& bytes, T& value)
{
    std::istringstream source(bytes, std::ios::binary);
    PerIstream in(source);
    in >> value;
    return in.failed() ? std::string(in.errorText()) : std::string();
}

// Logs the end of an inventory. Given an inventory to leave, it also removes itself from inside
// the call, which changes the observer list while the inventory is still going through it.
class Listener : public VLLogInventoryObserver
{
public:
    explicit Listener(std::vector<std::string>* pLog, VLLogInventory* pLeaveFrom = nullptr)
        : pLog_(pLog), pLeaveFrom_(pLeaveFrom)
    {
    }
    void inventoryDeleted() override
    {
        pLog_->push_back("deleted");
        if (pLeaveFrom_)
            pLeaveFrom_->removeObserver(this);
    }
    void nonUseableObjectAdded(VLLogNonUseableInventoryObject*) override {}
    void useableObjectAdded(VLLogUseableInventoryObject*) override {}

private:
    // Neither pointer is owned: the log must outlive the listener.
    std::vector<std::string>* pLog_;
    VLLogInventory* pLeaveFrom_;
};
} // namespace

TEST(Inventory, ANewInventoryIsEmptyWithTheWeightLimitOf57)
{
    VLLogInventory inventory(nullptr);
    EXPECT_TRUE(inventory.isEmpty());
    EXPECT_FALSE(inventory.hasUseableObjects());
    EXPECT_FALSE(inventory.hasManaSprites());
    EXPECT_FALSE(inventory.hasSummoningItems());
    EXPECT_EQ(inventory.weightLimit(), 57);
    EXPECT_EQ(inventory.totalWeight(), 0);
    // Both calls must cope with nothing to remove and with a null owner.
    inventory.clear();
    inventory.dropAll();
    EXPECT_TRUE(inventory.isEmpty());
    std::ostringstream text;
    inventory.print(text);
    EXPECT_EQ(text.str(), "Inventory: Useable objects: 0, Non-useable objects: 0\n");
}

TEST(Inventory, EachObserverHearsOfTheEndOnceEvenWhenOneLeavesWhileItIsTold)
{
    std::vector<std::string> log;
    // Made on the heap so that the test decides when the destructor runs, while all three
    // listeners still exist.
    auto* pInventory = new VLLogInventory(nullptr);
    Listener leaving(&log, pInventory);
    Listener twice(&log);
    Listener removed(&log);
    pInventory->addObserver(&leaving);
    pInventory->addObserver(&twice);
    // A second add of the same observer must not count, or the log would get a third entry.
    pInventory->addObserver(&twice);
    pInventory->addObserver(&removed);
    pInventory->removeObserver(&removed);
    // Removing an observer that has already gone must change nothing.
    pInventory->removeObserver(&removed);
    EXPECT_TRUE(pInventory->hasObserver(&twice));
    EXPECT_FALSE(pInventory->hasObserver(&removed));
    delete pInventory;
    // One entry comes from the observer that leaves during the call and one from the observer
    // added twice; the removed one adds none.
    EXPECT_EQ(log, std::vector<std::string>({"deleted", "deleted"}));
}

TEST(Inventory, ASavedInventoryReadsBackEmptyWithoutObservers)
{
    std::vector<std::string> log;
    // The listener outlives the inventory, which tells it when it goes.
    Listener listener(&log);
    VLLogInventory inventory(nullptr);
    inventory.addObserver(&listener);
    VLLogInventory read{PerConstructor{}};
    ASSERT_EQ(load(saved(inventory), read), "");
    EXPECT_TRUE(read.isEmpty());
    EXPECT_EQ(read.weightLimit(), 57);
    EXPECT_EQ(read.owner(), nullptr);
    // Observers are no part of the saved form, so the copy starts with none.
    EXPECT_FALSE(read.hasObserver(&listener));
}

TEST(Inventory, ASavedListHoldingObjectsFailsTheReadCleanly)
{
    VLLogInventory inventory(nullptr);
    std::string bytes = saved(inventory);
    // The usable list's count is the second-last 4-byte count: the last is the non-usable list's.
    const std::size_t at = bytes.rfind(std::string("\0\0\0\0", 4), bytes.size() - 5);
    ASSERT_NE(at, std::string::npos);
    // The count now promises an object that the bytes do not hold, so the read has to fail instead
    // of giving a shorter list.
    bytes[at] = 1;
    VLLogInventory read{PerConstructor{}};
    const std::string error = load(bytes, read);
    EXPECT_NE(error, "");
    EXPECT_TRUE(read.isEmpty()) << "a failed read leaves an empty inventory";
}

TEST(ActorBurnData, AnActorsBurnDataIsUnlitAndSavedInPlace)
{
    VLLogActorBurnData data(nullptr);
    EXPECT_FALSE(data.isBurning());
    EXPECT_EQ(data.update(), 0);
    EXPECT_DOUBLE_EQ(data.duration(), 0.0);
    EXPECT_DOUBLE_EQ(data.intensity(), 0.0);
    EXPECT_EQ(data.race(), 0);
    EXPECT_STREQ(VLLogActorBurnData::className(), "VLLogActorBurnData");
    // Detaching comes before the save and must be harmless for data without an actor or a fire.
    data.detach();

    const std::string bytes = saved(data);
    VLLogActorBurnData read(nullptr);
    ASSERT_EQ(load(bytes, read), "");
    EXPECT_FALSE(read.isBurning());
    // Saving the copy again and comparing the bytes also covers saved fields that have no query of
    // their own.
    EXPECT_EQ(saved(read), bytes);
}
