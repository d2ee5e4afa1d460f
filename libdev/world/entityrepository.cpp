#include "world/entityrepository.hpp"

#include "containers/vector.hpp"
#include "render/materialmanager.hpp"
#include "render/texmanager.hpp"
#include "system/pathname.hpp"
#include "world/entityholder.hpp"
#include "world/ientityfiledata.hpp"
#include "utility/pooledstring.hpp"
#include "world/root.hpp"

#include <map>

namespace
{
constexpr std::int32_t PROTOTYPE_ROOT_ID = 6667;
} // namespace

class W4dEntityRepositoryImpl
{
public:
    W4dEntityRepositoryImpl() : pPrototypeRoot_(new W4dRoot(PROTOTYPE_ROOT_ID)) {}
    ~W4dEntityRepositoryImpl()
    {
        loaded_.clear();
        delete pPrototypeRoot_;
    }

    void load(const SysPathName& path, bool loadTrees, BaseProgressReporter* pReporter);
    void loadRegistered(const string& name);

    std::map<string, CtlCountedPtr<W4dEntity>> loaded_;
    std::map<SysPathName, ctl_vector<string>> files_;
    std::map<string, SysPathName> registered_;
    W4dRoot* pPrototypeRoot_;
};

void W4dEntityRepositoryImpl::load(const SysPathName& path, bool loadTrees, BaseProgressReporter* pReporter)
{
    if (files_.count(path))
        return;
    W4dEntityHolder holder(pReporter);
    holder.load(path, loadTrees);
    if (loadTrees)
    {
        ctl_vector<string> names;
        for (W4dEntity* pEntity : holder.collectEntities(pPrototypeRoot_))
        {
            const string name(pEntity->name().text());
            registered_.erase(name);
            if (!loaded_.count(name))
            {
                loaded_.emplace(name, CtlCountedPtr<W4dEntity>(pEntity));
                names.push_back(name);
            }
        }
        files_.emplace(path, std::move(names));
    }
    else
    {
        for (const W4dIEntityFileData* pData : holder.fileData())
            if (pData)
                registered_.emplace(pData->name(), path);
    }
}

void W4dEntityRepositoryImpl::loadRegistered(const string& name)
{
    const auto found = registered_.find(name);
    if (found != registered_.end() && !loaded_.count(name))
    {
        const SysPathName path = found->second;
        load(path, true, nullptr);
    }
}

W4dEntityRepository& W4dEntityRepository::instance()
{
    // Prototypes hold materials and textures: their managers are made first, so that they go last.
    RenTexManager::instance();
    RenMaterialManager::instance();
    static W4dEntityRepository repository;
    return repository;
}

W4dEntityRepository::W4dEntityRepository() : pImpl_(new W4dEntityRepositoryImpl) {}

W4dEntityRepository::~W4dEntityRepository()
{
    delete pImpl_;
}

void W4dEntityRepository::load(const SysPathName& path, bool loadTrees)
{
    pImpl_->load(path, loadTrees, nullptr);
}

void W4dEntityRepository::load(const SysPathName& path, bool loadTrees, BaseProgressReporter* pReporter)
{
    pImpl_->load(path, loadTrees, pReporter);
}

void W4dEntityRepository::prototypeEntity(CtlCountedPtr<W4dEntity>* pPrototype, const string& name)
{
    pImpl_->loadRegistered(name);
    const auto found = pImpl_->loaded_.find(name);
    *pPrototype = found != pImpl_->loaded_.end() ? found->second : CtlCountedPtr<W4dEntity>();
}

bool W4dEntityRepository::contains(const string& name) const
{
    return pImpl_->loaded_.count(name) || pImpl_->registered_.count(name);
}

bool W4dEntityRepository::isFileLoaded(const SysPathName& path) const
{
    return pImpl_->files_.count(path) != 0;
}

void W4dEntityRepository::ensureLoaded(const string& name)
{
    pImpl_->loadRegistered(name);
}

void W4dEntityRepository::alias(const string& newName, const string& existingName)
{
    pImpl_->loadRegistered(existingName);
    const auto found = pImpl_->loaded_.find(existingName);
    const CtlCountedPtr<W4dEntity> prototype = found != pImpl_->loaded_.end() ? found->second
                                                                                : CtlCountedPtr<W4dEntity>();
    pImpl_->loaded_.emplace(newName, prototype);
}

void W4dEntityRepository::unload(const SysPathName& path)
{
    const auto found = pImpl_->files_.find(path);
    if (found == pImpl_->files_.end())
        return;
    for (const string& name : found->second)
        pImpl_->loaded_.erase(name);
    pImpl_->files_.erase(found);
}

void W4dEntityRepository::clearAll()
{
    pImpl_->loaded_.clear();
    pImpl_->files_.clear();
    pImpl_->registered_.clear();
}
