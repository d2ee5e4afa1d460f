/*
 * Builds, once in a process, the files and objects that reading a saved actor needs. It writes the
 * parameter and race map files, makes the models in code, stores them in an entity file and loads
 * that file into the repository. Then it copies the demo planet, builds the level from it and
 * gives the level to the persistence object. The order matters: the persistent classes are
 * registered before any model is written or read, and the files are in place before the level is
 * made.
 */
#include "game/data/fuzz/actorworld.hpp"

#include "containers/countedptr.hpp"
#include "game/data/physpersistence.hpp"
#include "maths/transform3d.hpp"
#include "persistence/persistence.hpp"
#include "render/mesh.hpp"
#include "render/meshinstance.hpp"
#include "render/persistentclasses.hpp"
#include "system/metafile.hpp"
#include "system/pathname.hpp"
#include "terrain/fileset.hpp"
#include "terrain/levelingame.hpp"
#include "testsupport/fuzzsupport.hpp"
#include "world/entity.hpp"
#include "world/entityholder.hpp"
#include "world/entityrepository.hpp"
#include "world/ientityfiledata.hpp"
#include "world/meshlodtable.hpp"
#include "world/meshobject.hpp"
#include "world/persistentclasses.hpp"
#include "world/root.hpp"
#include "world/scene.hpp"

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace
{
// The upgrade lines form a ring, so three upgrades bring a goblin back to its own class. The tower
// names two further models, tower_topless and ruin, and both are among the models made below.
const char* const PARMDATA = "registered_classes\n{\nmobile goblin\nmobile goblin_chief\nmobile goblin_king\n"
                             "immobile tower\nimmobile ruin\n}\n"
                             "class goblin\n{\nspeed 2.0\nupgrade goblin_chief\nclearance 0.3 0.6\n}\n"
                             "class goblin_chief\n{\nspeed 2.5\nupgrade goblin_king\nbase_model goblin\n}\n"
                             "class goblin_king\n{\nspeed 3.0\nupgrade goblin\n}\n"
                             "class tower\n{\ntopless_model tower_topless\ndamaged_form ruin\nclearance 1.0\n}\n"
                             "class ruin\n{\nclearance 1.0\n}\n"
                             "general\n{\ncolours\n{\nno_race 30 1 1\nrace_2 240 1 1\n}\n}\n";

// The level and its scene live to the end of the process, where leak checkers find them.
W4dRoot* pLevelRoot = nullptr;
W4dScene* pLevelScene = nullptr;
LevelInGame* pLevel = nullptr;

// Makes a model of one link: a named entity with a freshly created mesh as the single entry of its
// level of detail table.
W4dEntity* model(W4dEntity* pParent, const char* name)
{
    W4dEntity* pModel = new W4dEntity(pParent, MexTransform3d());
    pModel->name(name);
    CtlCountedPtr<RenMesh> mesh;
    RenMesh::create(mesh);
    pModel->physicalObject(new W4dMeshObject(
        W4dMeshObject::LODTablePtr(new W4dMeshLODTable(new RenFixedMeshInstance(mesh), 1000.0f))));
    return pModel;
}

// Makes a model of several links. The links are created without a parent and then joined to the
// named entity by makeComposite.
W4dEntity* composite(W4dEntity* pParent, const char* name, std::initializer_list<const char*> links)
{
    W4dEntity* pModel = new W4dEntity(pParent, MexTransform3d());
    pModel->name(name);
    W4dEntity::Entities parts;
    for (const char* link : links)
        parts.push_back(model(nullptr, link));
    pModel->makeComposite(parts);
    return pModel;
}
} // namespace

void gdFuzzActorWorld()
{
    // The initialiser of a static local runs on the first call alone, so later inputs reuse the
    // same world. The lambda returns a value merely to give the static something to hold.
    static const bool made = [] {
        SysMetaFile::setUseMetaFile(false);
        w4dRegisterPersistentClasses();
        renRegisterPersistentClasses();
        const fs::path work = fuzzsupport::workDir();
        fs::create_directories(work / "data");
        std::ofstream(work / "data/parmdata.dat") << PARMDATA;
        std::ofstream(work / "data/racemaps.dat") << "goblin1.tga\n";

        const fs::path models = work / "actors.enf";
        {
            // The inner scope closes the file before the repository loads it; without it, buffered
            // bytes might not yet be on disk.
            W4dEntityHolder holder;
            W4dRoot& root = holder.root();
            // The goblin has three links, the chief two and the king one, so each upgrade in the
            // ring changes the number of links.
            for (W4dEntity* pModel : {composite(&root, "goblin", {"torso", "head", "hand"}),
                                      composite(&root, "goblin_chief", {"torso", "crown"}),
                                      composite(&root, "goblin_king", {"torso"}), model(&root, "tower"),
                                      model(&root, "tower_topless"), model(&root, "ruin")})
            {
                string name;
                pModel->nameOut(&name);
                holder.add(new W4dIEntityFileData(name, SysPathName(models.string())));
            }
            std::ofstream file(models, std::ios::binary);
            PerOstream out(file);
            out << holder;
        }
        W4dEntityRepository::instance().load(SysPathName(models.string()), true);

        fs::create_directories(work / "models/planets");
        // Overwriting lets the copy succeed when the folder still holds files from an earlier run;
        // by default copy_file reports an existing target as an error.
        fs::copy_file(fuzzsupport::demoDir() / "models/ground.tqm", work / "models/ground.tqm",
                      fs::copy_options::overwrite_existing);
        fs::copy(fuzzsupport::demoDir() / "models/planets/greenvale", work / "models/planets/greenvale",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        pLevelRoot = new W4dRoot(1);
        pLevelScene = new W4dScene(pLevelRoot);
        pLevel = new LevelInGame(
            pLevelScene, makeTerrainFileSet(SysPathName("models/planets/greenvale/greenvale.psf"), "mesh_set_low", 0));
        VLPhysPersistence::instance().setLevel(pLevel);
        return true;
    }();
    (void)made;
}
