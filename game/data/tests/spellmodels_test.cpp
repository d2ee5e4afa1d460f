// The spells' models: the files loaded for a spell's prototypes, and the animations of its
// effect stages looked up in the prototypes of the demo props.
#include "game/data/spelldata.hpp"
#include "game/data/spelldatastore.hpp"
#include "game/data/tests/datafixture.hpp"
#include "render/persistentclasses.hpp"
#include "world/animationtable.hpp"
#include "world/entity.hpp"
#include "world/entityrepository.hpp"
#include "world/persistentclasses.hpp"

#include <memory>
#include <string>

using gdtest::DataTest;
using gdtest::writeData;

namespace
{
// Registers the names of the demo props without reading their trees.
SysPathName registerProps()
{
    w4dRegisterPersistentClasses();
    renRegisterPersistentClasses();
    const SysPathName path = gdtest::demoData("models/props.enf");
    W4dEntityRepository::instance().load(path, false);
    return path;
}

std::unique_ptr<VLPhysSpellDataStoreImpl> storeOf(const std::string& body)
{
    return std::make_unique<VLPhysSpellDataStoreImpl>(writeData("spells.dat", "spell\n{\nName s\n" + body + "}\n"));
}

CtlCountedPtr<W4dEntity> prototype(const char* name)
{
    CtlCountedPtr<W4dEntity> result;
    W4dEntityRepository::instance().prototypeEntity(&result, name);
    return result;
}
} // namespace

TEST_F(DataTest, LoadModelsReadsTheFilesOfTheSummonsTheStagesAndTheTimedExpiry)
{
    const SysPathName path = registerProps();
    W4dEntityRepository& repository = W4dEntityRepository::instance();
    const struct
    {
        const char* body;
        bool loads;
    } cases[] = {
        {"", false},
        {"Summons box\n", true},
        {"CastEffect shrine\n", true},
        {"DeliveryEffect box\n", true},
        {"ImpactEffect box\n", true},
        {"VictimAttemptedEffect box\n", true},
        {"VictimAttemptedAuxilliaryEffect shrine\n", true},
        {"VictimSucceededEffect box\n", true},
        {"VictimAftermathEffect box\n", true},
        {"ExpiryTimer 5\nExpiryAnim shrine\n", true},
        // The expiry model counts only with its timer; names the props do not hold load nothing.
        {"ExpiryAnim shrine\n", false},
        {"Summons goblin\nCastEffect sparkle\nExpiryTimer 5\nExpiryAnim mist\n", false},
    };
    for (const auto& c : cases)
    {
        repository.unload(path);
        repository.load(path, false);
        ASSERT_FALSE(repository.isFileLoaded(path));
        const auto pStore = storeOf(c.body);
        pStore->spellData(std::size_t(0))->loadModels();
        EXPECT_EQ(repository.isFileLoaded(path), c.loads) << c.body;
        EXPECT_TRUE(repository.contains("box")) << c.body;
    }
}

TEST_F(DataTest, EffectAnimationsAreFoundInThePrototypeOnceAndOutliveItsFile)
{
    const SysPathName path = registerProps();
    const auto pStore = storeOf("CastEffect box\nCastAnimation Spin\n"
                                "ImpactEffect box\nImpactAnimation burst\n"
                                "DeliveryEffect shrine\nDeliveryAnimation spin\n"
                                "VictimSucceededEffect sparkle\nVictimSucceededAnimation spin\n"
                                "VictimAftermathEffect box\nVictimAftermathAnimation spin\n");
    const VLPhysSpellData& spell = *pStore->spellData(std::size_t(0));

    // Looked up before the table exists: null, and kept so.
    EXPECT_EQ(spell.victimAftermathEffect().animation(), nullptr);

    CtlCountedPtr<W4dEntity> box = prototype("box");
    ASSERT_TRUE(box.isSet());
    auto* pTable = new W4dAnimationTable;
    pTable->add(new W4dEntityAnimation("idle"));
    pTable->add(new W4dEntityAnimation("spin"));
    box->animations(CtlCountedPtr<W4dAnimationTable>(pTable));

    W4dEntityAnimation* pSpin = spell.castEffect().animation();
    ASSERT_NE(pSpin, nullptr);
    EXPECT_EQ(pSpin->name(), "spin");
    EXPECT_EQ(spell.castEffect().animation(), pSpin);
    // A name the table lacks, a model without a table and a model the repository lacks.
    EXPECT_EQ(spell.impactEffect().animation(), nullptr);
    ASSERT_TRUE(prototype("shrine").isSet());
    EXPECT_EQ(spell.deliveryEffect().animation(), nullptr);
    EXPECT_EQ(spell.victimSucceededEffect().animation(), nullptr);
    EXPECT_EQ(spell.victimAftermathEffect().animation(), nullptr);

    // The stage keeps the table alive when the prototypes go.
    box = CtlCountedPtr<W4dEntity>();
    W4dEntityRepository::instance().unload(path);
    EXPECT_FALSE(prototype("box").isSet());
    ASSERT_EQ(spell.castEffect().animation(), pSpin);
    EXPECT_EQ(pSpin->name(), "spin");
}
