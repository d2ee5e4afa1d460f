// use_model pairs of the parameter file become aliases in the model repository.
#include "game/data/dataparser.hpp"
#include "game/data/tests/datafixture.hpp"
#include "render/persistentclasses.hpp"
#include "system/pathname.hpp"
#include "testsupport/testfolder.hpp"
#include "world/entity.hpp"
#include "world/entityrepository.hpp"
#include "world/persistentclasses.hpp"

#include <gtest/gtest.h>

using gdtest::DataTest;
using gdtest::writeData;

TEST_F(DataTest, UseModelPairsAliasTheirModelsInFileOrderAndEmptyTheList)
{
    // The classes are registered before the repository is asked to load the props file.
    w4dRegisterPersistentClasses();
    renRegisterPersistentClasses();
    W4dEntityRepository& repository = W4dEntityRepository::instance();
    repository.load(SysPathName((testsupport::demoDir() / "models/props.enf").string()), false);
    ASSERT_TRUE(repository.contains("box"));

    // The second file is empty, so both pairs come from the class lines of the first. One names a
    // model the repository holds, the other a model that the test does not set up.
    VLPhysDataParser parser(writeData("p.dat", "registered_classes\n{\nmobile crate_golem\nmobile imp\n}\n"
                                               "class crate_golem use_model box\n{\n}\n"
                                               "class imp use_model no_such_model\n{\n}\n"),
                            writeData("s.dat", ""));
    ASSERT_TRUE(parser.readOk());
    ASSERT_EQ(parser.pendingUseModels().size(), 2u);
    // Parsing only collects the pairs; the repository is unchanged until they are applied.
    EXPECT_FALSE(repository.contains("crate_golem"));

    parser.applyUseModels();
    // The list is emptied as a whole, including the pair whose model is no_such_model.
    EXPECT_TRUE(parser.pendingUseModels().empty());
    EXPECT_TRUE(repository.contains("crate_golem"));
    CtlCountedPtr<W4dEntity> golem;
    CtlCountedPtr<W4dEntity> box;
    repository.prototypeEntity(&golem, string("crate_golem"));
    repository.prototypeEntity(&box, string("box"));
    // Guards the dereferences below, which compare addresses and not contents.
    ASSERT_TRUE(golem.isSet());
    EXPECT_EQ(&*golem, &*box) << "one prototype under both names";
}
