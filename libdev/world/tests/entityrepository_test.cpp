// The entity repository over persisted entity files: full and register-only loads, aliases,
// unloading, duplicate names, the demo props file and the lighting test.
#include "world/tests/worldfixture.hpp"

#include "persistence/persistence.hpp"
#include "render/persistentclasses.hpp"
#include "system/pathname.hpp"
#include "testsupport/testfolder.hpp"
#include "utility/pooledstring.hpp"
#include "world/entity.hpp"
#include "world/entityholder.hpp"
#include "world/entitymaterials.hpp"
#include "world/entityrepository.hpp"
#include "world/iattachmentdata.hpp"
#include "world/icomposite.hpp"
#include "world/manager.hpp"
#include "world/skinnedobject.hpp"
#include "utility/stringset.hpp"
#include "world/ientityfiledata.hpp"
#include "world/impl/entityimpl.hpp"
#include "world/persistentclasses.hpp"
#include "world/root.hpp"
#include "world/spacedata.hpp"

#include <fstream>
#include <initializer_list>
#include <string>

#include <gtest/gtest.h>

using w4dtest::at;

namespace
{
// A file of named two-entity models (a top entity with one child), as the writer makes them.
SysPathName writeModels(const std::string& file, std::initializer_list<const char*> names)
{
    // The classes must be registered before anything is streamed. The tests call these functions
    // repeatedly, so a second registration has to be harmless.
    w4dRegisterPersistentClasses();
    renRegisterPersistentClasses();
    W4dEntityHolder holder;
    float x = 0.0f;
    for (const char* name : names)
    {
        // Models stand under the holder's root, each 1 further along x than the one before.
        W4dEntity* pModel = new W4dEntity(&holder.root(), at(x, 0, 0));
        x += 1.0f;
        pModel->name(name);
        // The parent is the only one to know this child; the tests find it again through
        // pFirstChild().
        new W4dEntity(pModel, at(0, 0, 1));
        holder.add(new W4dIEntityFileData(name, SysPathName(std::string(name) + ".edf")));
    }
    // Nothing closes the file by hand. It is complete once both streams have been destroyed on
    // return, which is before the caller can load it.
    std::ofstream stream(file, std::ios::binary);
    PerOstream out(stream);
    out << holder;
    return SysPathName(file);
}

// The result stays unset when the name has no prototype. While it is set, the counted pointer
// keeps the entity alive independently of the repository.
CtlCountedPtr<W4dEntity> prototype(const char* name)
{
    CtlCountedPtr<W4dEntity> result;
    W4dEntityRepository::instance().prototypeEntity(&result, name);
    return result;
}

TEST(W4dEntityRepositoryTest, FullLoadFindsEachModelOnce)
{
    const SysPathName path = writeModels("models.enf", {"crate", "barrel"});
    W4dEntityRepository& repository = W4dEntityRepository::instance();
    // With true the trees are read at once; with false only the names are registered.
    repository.load(path, true);
    EXPECT_TRUE(repository.isFileLoaded(path));
    const CtlCountedPtr<W4dEntity> crate = prototype("crate");
    ASSERT_TRUE(crate.isSet());
    EXPECT_EQ(crate->name().text(), "crate");
    ASSERT_NE(crate->pFirstChild(), nullptr);
    // Prototypes hang under the repository's own root.
    ASSERT_NE(crate->pParent(), nullptr);
    // The cast relies on the parent being a W4dRoot, and the id then tells the repository's root
    // from other roots.
    EXPECT_EQ(static_cast<const W4dRoot*>(crate->pParent())->id(), 6667);
    EXPECT_TRUE(prototype("barrel").isSet());
    // Asking for an unknown name must not enter it, which is why contains() is checked after the
    // request.
    EXPECT_FALSE(prototype("goblin").isSet());
    EXPECT_FALSE(repository.contains("goblin"));

    // A second load of the same file reads nothing: the prototype is the same object.
    repository.load(path, true);
    // The comparison is by address, since a model read again would be equal in content but a
    // different object.
    EXPECT_EQ(prototype("crate").operator->(), crate.operator->());

    // A copy outlives the unload of its file.
    W4dEntity world;
    W4dEntity* pCopy = new W4dEntity(*crate, &world, at(5, 0, 0));
    // The crate pointer still holds the prototype during the unload. The repository gives up its
    // own entry all the same, so the name is no longer found.
    repository.unload(path);
    EXPECT_FALSE(repository.isFileLoaded(path));
    EXPECT_FALSE(repository.contains("crate"));
    EXPECT_FALSE(prototype("crate").isSet());
    EXPECT_EQ(pCopy->pParent(), &world);
    // Unloading a file that was never loaded does nothing.
    repository.unload(SysPathName("never.enf"));
}

// After a register-only load the name is known but the file does not count as loaded. The first
// request for the prototype reads the trees, so the checks before and after that request cannot
// change places.
TEST(W4dEntityRepositoryTest, RegisterOnlyLoadReadsTheTreesAtTheFirstRequest)
{
    const SysPathName path = writeModels("lazy.enf", {"crate"});
    W4dEntityRepository& repository = W4dEntityRepository::instance();
    repository.load(path, false);
    EXPECT_TRUE(repository.contains("crate"));
    EXPECT_FALSE(repository.isFileLoaded(path));
    EXPECT_TRUE(prototype("crate").isSet());
    EXPECT_TRUE(repository.isFileLoaded(path));
    EXPECT_TRUE(repository.contains("crate"));
}

TEST(W4dEntityRepositoryTest, AliasesAndDuplicateNames)
{
    const SysPathName first = writeModels("first.enf", {"crate"});
    const SysPathName second = writeModels("second.enf", {"crate", "barrel"});
    W4dEntityRepository& repository = W4dEntityRepository::instance();
    repository.load(first, true);
    const CtlCountedPtr<W4dEntity> crate = prototype("crate");
    // The second file comes in both ways, by names only and then in full, and neither may take
    // over a name that the first file already provides.
    repository.load(second, false);
    // The first file keeps the name.
    repository.load(second, true);
    EXPECT_EQ(prototype("crate").operator->(), crate.operator->());
    EXPECT_EQ(crate->localTransform().position().x(), 0.0f);

    // The new name comes first and the existing one second. Both lead to the same object, not to a
    // copy.
    repository.alias("box", "crate");
    EXPECT_EQ(prototype("box").operator->(), crate.operator->());
    // An existing entry is kept.
    repository.alias("box", "barrel");
    EXPECT_EQ(prototype("box").operator->(), crate.operator->());
    // An alias may point to a name that nobody provides. It is then contained, but a request for
    // it gives no prototype, so contains() alone does not promise an entity.
    repository.alias("ghost", "nothing");
    EXPECT_TRUE(repository.contains("ghost"));
    EXPECT_FALSE(prototype("ghost").isSet());

    // The repository is one instance for the process, so what a test loads stays until it is
    // unloaded or cleared. Clearing forgets the names as well as the record of loaded files.
    repository.clearAll();
    EXPECT_FALSE(repository.contains("crate"));
    EXPECT_FALSE(repository.isFileLoaded(first));
}

TEST(W4dEntityRepositoryTest, AFileThatCannotBeReadProvidesNothing)
{
    testsupport::writeFile(testsupport::workDir() / "broken.enf", "not an entity file");
    W4dEntityRepository& repository = W4dEntityRepository::instance();
    ::testing::internal::CaptureStderr();
    // Load failures are reported on stderr and not to the caller. One file fails on its content in
    // a full load, the other by its absence in a register-only load, and both messages must name
    // the file.
    repository.load(SysPathName("broken.enf"), true);
    repository.load(SysPathName("absent.enf"), false);
    const std::string messages = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find("broken.enf"), std::string::npos) << messages;
    EXPECT_NE(messages.find("absent.enf"), std::string::npos) << messages;
    EXPECT_FALSE(prototype("crate").isSet());
}

TEST(W4dEntityRepositoryTest, DemoPropsCarryMeshesAndObstacles)
{
    w4dRegisterPersistentClasses();
    renRegisterPersistentClasses();
    W4dEntityRepository& repository = W4dEntityRepository::instance();
    // Only the names are registered here; the request for the box below reads the trees.
    repository.load(SysPathName((testsupport::demoDir() / "models/props.enf").string()), false);
    EXPECT_TRUE(repository.contains("box"));
    EXPECT_TRUE(repository.contains("shrine"));
    const CtlCountedPtr<W4dEntity> box = prototype("box");
    ASSERT_TRUE(box.isSet());
    ASSERT_TRUE(box->hasPhysicalObject());
    EXPECT_TRUE(box->entityImpl().hasSpaceData());
    const CtlCountedPtr<W4dEntity> shrine = prototype("shrine");
    ASSERT_TRUE(shrine.isSet());
    // Two polygons, a barrier, a circle, five beacons and three arcs.
    EXPECT_EQ(shrine->entityImpl().spaceDataForEdit().nItems(), 12u);
    // The demo box needs lighting while an entity with a plain BoxObject does not, so the answer
    // depends on the physical object and not merely on there being one.
    EXPECT_TRUE(w4dEntityNeedsLighting(*box));
    W4dEntity bare;
    bare.physicalObject(new w4dtest::BoxObject());
    EXPECT_FALSE(w4dEntityNeedsLighting(bare));
}
TEST(W4dEntityRepositoryTest, DemoCreaturesFileHoldsTheGoblins)
{
    w4dRegisterPersistentClasses();
    renRegisterPersistentClasses();
    W4dEntityRepository& repository = W4dEntityRepository::instance();
    repository.load(SysPathName((testsupport::demoDir() / "models/creatures.enf").string()), true);
    const CtlCountedPtr<W4dEntity> goblin = prototype("goblin");
    ASSERT_TRUE(goblin.isSet());
    ASSERT_TRUE(goblin->isComposite());
    EXPECT_EQ(goblin->composite().links().size(), 7u);
    W4dIAttachmentData* pBurn = nullptr;
    // Attachments are looked up by pooled string, so the name goes through the manager's name set
    // first.
    EXPECT_TRUE(goblin->entityImpl().attachmentData(W4dManager::instance().nameSet().insert("burn"), &pBurn));

    // The skin is written through the pieces on links before its own: read back, every visual
    // plays its own link's plans, and the pieces point at the skin.
    const CtlCountedPtr<W4dEntity> skinned = prototype("goblin_skin");
    ASSERT_TRUE(skinned.isSet() && skinned->isComposite());
    W4dEntity* pTorso = nullptr;
    W4dEntity* pHead = nullptr;
    ASSERT_TRUE(skinned->findLink("torso", &pTorso) && skinned->findLink("head", &pHead));
    // The torso carries the skin itself and the head only a piece that refers to it. The casts
    // check that both came back as their own classes.
    auto* pSkin = dynamic_cast<W4dSkinnedObject*>(pTorso->physicalObject());
    ASSERT_NE(pSkin, nullptr);
    for (const W4dEntity* pLink : skinned->composite().links())
        if (pLink->hasPhysicalObject())
        {
            // The addresses are compared because a visual must follow the very plan of its link.
            // One bound to another link's plan would play the wrong animation.
            EXPECT_EQ(pLink->physicalObject()->entityPlan(), &pLink->entityPlan()) << pLink->name().text();
        }
    auto* pPiece = dynamic_cast<W4dPhysicalSkinnedObject*>(pHead->physicalObject());
    ASSERT_NE(pPiece, nullptr);
    EXPECT_EQ(pPiece->skinnedObject(), pSkin);
    // The skin refers back to the composite it belongs to, a link that has to be restored on
    // reading as well.
    EXPECT_EQ(pSkin->composite(), skinned.operator->());

    // A copy in the world binds its pieces to its own skin.
    W4dEntity world;
    // The copy is declared after its parent and so is destroyed first, while world still exists.
    // The other order would take the parent away from under it.
    W4dEntity copy(*skinned, &world, MexTransform3d());
    W4dEntity* pCopyTorso = nullptr;
    W4dEntity* pCopyHead = nullptr;
    ASSERT_TRUE(copy.findLink("torso", &pCopyTorso) && copy.findLink("head", &pCopyHead));
    // A copied piece still bound to the prototype's skin would be deformed by the wrong entity's
    // links.
    EXPECT_EQ(static_cast<W4dPhysicalSkinnedObject*>(pCopyHead->physicalObject())->skinnedObject(),
              pCopyTorso->physicalObject());
    // Copying must leave the prototype's own binding as it was.
    EXPECT_EQ(pPiece->skinnedObject(), pSkin);
}
} // namespace
