/*
 * Reads and writes a file holding a list of file data objects followed by one entity tree, and
 * hands the tree's top entities to a new parent. A load goes through perRead, which replaces the
 * file data and, when trees are wanted, the root; load then lists the root's children.
 * collectEntities later moves those out from under the root, which the holder keeps and deletes.
 */
#include "world/entityholder.hpp"

#include "persistence/persistence.hpp"
#include "persistence/pvector.hpp"
#include "render/mesh.hpp"
#include "render/meshmanager.hpp"
#include "system/pathname.hpp"
#include "world/ientityfiledata.hpp"
#include "world/root.hpp"

#include <fstream>
#include <iostream>

namespace
{
constexpr std::int32_t HOLDER_ROOT_ID = 3421;
} // namespace

W4dEntityHolder::W4dEntityHolder(BaseProgressReporter* pReporter)
    : pReporter_(pReporter), pRoot_(new W4dRoot(HOLDER_ROOT_ID))
{
    entities_.setPendingReserve(64);
}

W4dEntityHolder::W4dEntityHolder(PerConstructor) : pRoot_(new W4dRoot(HOLDER_ROOT_ID))
{
    entities_.setPendingReserve(64);
}

W4dEntityHolder::~W4dEntityHolder()
{
    delete pRoot_;
    for (W4dIEntityFileData* pData : fileData_)
        delete pData;
}

void W4dEntityHolder::add(W4dIEntityFileData* pData)
{
    // The holder owns the object from here: the destructor or the next read deletes it.
    fileData_.push_back(pData);
}

bool W4dEntityHolder::load(const SysPathName& path, bool loadTrees)
{
    if (pLog_)
        *pLog_ << "Loading from " << path << " ... " << std::endl;
    // Must be set before the read, since perRead consults it to decide whether to go on to the
    // tree.
    loadTrees_ = loadTrees;
    bool ok = false;
    std::ifstream file(path.realPath(), std::ios::binary);
    if (!file)
        std::cerr << "Cannot open the entity file " << path << '\n';
    else
    {
        PerIstream in(file, pReporter_);
        in >> *this;
        ok = !in.failed();
        if (!ok)
        {
            std::cerr << "Cannot read the entity file " << path << ": " << in.errorText() << '\n';
            // What the failed read left of the tree goes once the read is over.
            delete pRoot_;
            // Null makes the check below supply an empty root, so a failed read lists no entities.
            pRoot_ = nullptr;
        }
    }
    if (!pRoot_)
        pRoot_ = new W4dRoot(HOLDER_ROOT_ID);
    readDone_ = true;
    if (loadTrees)
        for (W4dEntity* pChild = pRoot_->pFirstChild(); pChild; pChild = pChild->pNextSibling())
            entities_.push_back(pChild);
    if (pLog_)
        *pLog_ << "...Load completed\n";
    // The prototypes keep their meshes; the cache of meshes by file name is not needed any more.
    RenMeshManager::clear();
    return ok;
}

W4dEntityHolder::Entities W4dEntityHolder::collectEntities(W4dEntity* pNewParent)
{
    Entities result;
    result.reserve(entities_.size());
    // Walks the list, not the sibling links, because attachTo relinks each entity under the new
    // parent.
    for (W4dEntity* pEntity : entities_)
    {
        pEntity->attachTo(pNewParent);
        result.push_back(pEntity);
    }
    // A second call without another load returns an empty list.
    entities_.clear();
    return result;
}

void perWrite(PerOstream& out, const W4dEntityHolder& holder)
{
    out << holder.fileData_;
    out << static_cast<const W4dRoot*>(holder.pRoot_);
}

void perRead(PerIstream& in, W4dEntityHolder& holder)
{
    for (W4dIEntityFileData* pData : holder.fileData_)
        delete pData;
    in >> holder.fileData_;
    // The existing root stays in place here.
    if (!holder.loadTrees_ || in.failed())
        return;
    delete holder.pRoot_;
    holder.pRoot_ = nullptr;
    // A damaged tree is deleted by load once the read is over.
    perReadOwnedPointer(in, holder.pRoot_);
}
