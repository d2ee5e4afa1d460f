// entitywriter [--textures] <output file> <name>=<model file> ...
//
// Writes a persisted entity file holding one model per argument, an entity named <name>. A model
// description file (".edf", ".cdf", ".lod") is read as the game reads it. Any other file is a mesh
// file whose first mesh becomes a one-level mesh object; when "<name>.nav" exists beside it, its
// obstacles and beacon graphs become the model's space data. Run in the game root: attribute
// names come from "data/attributes.lst", and paths are kept as given.
//
// The tool works on a hidden device of its own: a mesh's vertices are written from their device
// buffer, and a texture loads only on a device (one that did not load is written without its
// name). The textures that the meshes and animations name by their path in the game root keep
// their file names; the game finds them among the textures its texture groups load. --textures
// is still taken, and changes nothing.

#include "render/device.hpp"
#include "render/mesh.hpp"
#include "render/meshinstance.hpp"
#include "render/meshmanager.hpp"
#include "render/modelmeshset.hpp"
#include "render/persistentclasses.hpp"
#include "persistence/persistence.hpp"
#include "system/metafile.hpp"
#include "system/pathname.hpp"
#include "utility/attributemaskset.hpp"
#include "utility/attributemasksetparser.hpp"
#include "utility/linetokeniser.hpp"
#include "world/entity.hpp"
#include "world/entityholder.hpp"
#include "world/ientityfiledata.hpp"
#include "world/impl/entityimpl.hpp"
#include "world/loading/entityfilereader.hpp"
#include "world/loading/obstaclefilereader.hpp"
#include "world/manager.hpp"
#include "world/meshlodtable.hpp"
#include "world/meshobject.hpp"
#include "world/persistentclasses.hpp"
#include "world/root.hpp"
#include "world/spacedata.hpp"

#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

namespace
{
constexpr float VISIBLE_DISTANCE = 1000.0f;

bool addModel(W4dEntityHolder& holder, const std::string& name, const std::string& meshFile)
{
    const SysPathName path(meshFile);
    const string extension = path.extension();
    if (extension == "edf" || extension == "cdf" || extension == "lod")
    {
        W4dEntity* pModel = new W4dEntity(&holder.root(), MexTransform3d());
        W4dEntityFileReader reader;
        if (!reader.readFile(pModel, path, string()))
        {
            std::cerr << "entitywriter: " << meshFile << " was not read: " << reader.failure() << '\n';
            return false;
        }
        pModel->name(name);
        holder.add(new W4dIEntityFileData(string(name.c_str()), path));
        return true;
    }
    RenModelMeshSet meshes;
    RenMesh::loadFromFile(SysPathName(meshFile), meshes);
    const auto& entries = meshes.root().children();
    RenFixedMeshInstance* pInstance = entries.empty() ? nullptr : entries.front()->loadMeshInstance();
    if (!pInstance)
    {
        std::cerr << "entitywriter: no mesh in " << meshFile << '\n';
        return false;
    }
    W4dEntity* pModel = new W4dEntity(&holder.root(), MexTransform3d());
    pModel->name(name);
    pModel->physicalObject(
        new W4dMeshObject(W4dMeshObject::LODTablePtr(new W4dMeshLODTable(pInstance, VISIBLE_DISTANCE))));
    const std::filesystem::path obstacles = std::filesystem::path(meshFile).replace_filename(name + ".nav");
    if (std::filesystem::exists(obstacles))
    {
        W4dObstacleFileReader reader;
        if (!reader.read(pModel->entityImpl().spaceDataForEdit(), SysPathName(obstacles.string())))
            return false;
    }
    holder.add(new W4dIEntityFileData(string(name.c_str()), SysPathName(meshFile)));
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::string(argv[1]) == "--textures")
    {
        --argc;
        ++argv;
    }
    if (argc < 3)
    {
        std::cerr << "usage: entitywriter [--textures] <output file> <name>=<mesh file> ...\n";
        return 2;
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    const auto pDevice = std::make_unique<RenDevice>(nullptr, true, 64, 48);
    SysMetaFile::setUseMetaFile(false);
    w4dRegisterPersistentClasses();
    renRegisterPersistentClasses();
    const SysPathName attributes("data/attributes.lst");
    if (attributes.existsAsFile())
    {
        UtlLineTokeniser tokeniser(attributes, UtlLineTokeniser::CONVERT_TO_LOWER_CASE);
        UtlAttributeMaskSetParser parser;
        if (!parser.parse(tokeniser, W4dManager::instance().attributeMaskSet()))
            return 1;
    }
    W4dEntityHolder holder;
    for (int i = 2; i < argc; ++i)
    {
        const std::string argument = argv[i];
        const std::size_t equals = argument.find('=');
        if (equals == std::string::npos || equals == 0 || !addModel(holder, argument.substr(0, equals),
                                                                    argument.substr(equals + 1)))
        {
            std::cerr << "entitywriter: cannot make the model of " << argument << '\n';
            return 1;
        }
    }
    std::ofstream file(argv[1], std::ios::binary);
    {
        PerOstream out(file);
        out << holder;
    }
    file.close();
    // The cache of meshes by name goes before the statics it needs do, as after every read.
    RenMeshManager::clear();
    if (!file)
    {
        std::cerr << "entitywriter: cannot write " << argv[1] << '\n';
        return 1;
    }
    return 0;
}
