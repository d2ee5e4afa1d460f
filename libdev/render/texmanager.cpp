/*
 * Keeps a table of texture bodies indexed by id and a map from lower-case file names to those ids.
 * A load goes from the key lookup through the alternate names and the set gate to the file, and a
 * body that loads is entered in both and reported to the memory manager. Entry 0 is the "no
 * texture" body, so id 0 doubles as the answer for failure. A loaded body starts with no uses;
 * handles count them, and release removes the body when the last one ends.
 */
#include "render/texmanager.hpp"

#include "render/capabilities.hpp"
#include "render/impl/devicei.hpp"
#include "render/texbody.hpp"
#include "render/texture.hpp"
#include "render/texturememoryconfig.hpp"
#include "render/texturememorymanager.hpp"
#include "render/texturesetmanager.hpp"
#include "render/txwlayout.hpp"
#include "render/txwlayoutparser.hpp"

#include "base/usererror.hpp"
#include "platform/gfx/faults.hpp"
#include "system/registry.hpp"

#include <cctype>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace
{
// The file name, lower case, "/" as "\".
std::string keyOf(std::string_view name)
{
    // Cutting the directory gives "maps\Wall_A.TGA" and "WALL_A.tga" the same key, "wall_a.tga",
    // so files of one name in different directories share one entry and the first loaded answers
    // for both.
    const std::size_t slash = name.find_last_of("/\\");
    std::string key(slash == std::string_view::npos ? name : name.substr(slash + 1));
    for (char& c : key)
        c = c == '/' ? '\\' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

bool hasDirectory(std::string_view name)
{
    return name.find_first_of("/\\") != std::string_view::npos;
}
} // namespace

struct RenTexManager::Impl
{
    // Owned here. The index is the body's id, and null marks a free id.
    std::vector<RenITexBody*> bodies;
    std::map<std::string, std::uint32_t> names;
    ctl_vector<SysPathName> searchPaths;
    std::uint32_t bodyCount = 0;
    std::uint32_t largestBody = 0;
    bool use16BitFormats = false;
    std::unique_ptr<RenTextureSetManager> pSetManager;
    std::unique_ptr<RenTextureMemoryManager> pMemory;

    // The slot must already exist, so the id has to come from firstFreeId. largestBody only grows;
    // release does not lower it.
    void registerBody(RenITexBody* pBody)
    {
        bodies[pBody->id()] = pBody;
        if (pBody->id() != 0 && pBody->totalBytes() > largestBody)
            largestBody = pBody->totalBytes();
        ++bodyCount;
        pMemory->bodyAdded(*pBody);
    }

    // Finding an id does not reserve it: the slot stays null until registerBody fills it, so a
    // second call before that returns the same id, and a failed load leaves it free. With 1 and 3
    // taken and 2 free the answer is 2.
    std::uint32_t firstFreeId()
    {
        for (std::uint32_t id = 1; id < bodies.size(); ++id)
            if (!bodies[id])
                return id;
        bodies.push_back(nullptr);
        return static_cast<std::uint32_t>(bodies.size() - 1);
    }

    std::uint32_t find(std::string_view name) const
    {
        const auto found = names.find(keyOf(name));
        return found == names.end() ? 0 : found->second;
    }

    std::uint32_t loadFromFile(const string& path, const RenTextureSizePolicy& sizePolicy)
    {
        const std::uint32_t id = firstFreeId();
        auto* pBody = new RenITexBody(id);
        if (!pBody->load(path, sizePolicy, use16BitFormats))
        {
            delete pBody;
            return 0;
        }
        pBody->namedByFileName(true);
        registerBody(pBody);
        // emplace leaves an entry already under this key in place, which is why release compares
        // the id before it erases one.
        names.emplace(keyOf(pBody->name()), id);

        const SysPathName layoutPath(std::string(RenTXWLayout::layoutFileName(path)));
        if (layoutPath.existsAsFile())
            pBody->setLayout(RenTXWLayoutParser(layoutPath).parse());
        return id;
    }

    // A bare name from the search directories; found tells whether the name existed in one.
    std::uint32_t search(const std::string& name, const RenTextureSizePolicy& sizePolicy, bool& found)
    {
        found = false;
        for (const SysPathName& directory : searchPaths)
        {
            SysPathName candidate(directory);
            candidate.combine(SysPathName(name));
            if (!candidate.existsAsFile())
                continue;
            found = true;
            // The first directory holding the file decides: if loading fails there, the later
            // directories are not tried.
            return loadFromFile(candidate.pathname(), sizePolicy);
        }
        return 0;
    }

    std::uint32_t load(std::string_view name, const RenTextureSizePolicy& sizePolicy, bool lenient)
    {
        if (const std::uint32_t id = find(name))
            return id;
        const RenTextureFamilies families(name);
        std::vector<std::string> alternates;
        // The digit goes in before the last four characters, taken as a dot and three letters:
        // "wall_a.tga" has 10 characters, is cut at 6 and becomes "wall_a1.tga". The size test
        // keeps the subtraction from wrapping.
        if (families.alpha && name.size() >= 4)
        {
            const std::size_t at = name.size() - 4;
            alternates.push_back(std::string(name.substr(0, at)) + "1" + std::string(name.substr(at)));
        }
        // "wall_a1.tga" has 11 characters, so at is 6, the "1" there is dropped and "wall_a.tga"
        // remains.
        if (families.oneBitAlpha && name.size() >= 5)
        {
            const std::size_t at = name.size() - 5;
            alternates.push_back(std::string(name.substr(0, at)) + std::string(name.substr(at + 1)));
        }
        // An alternate that is already loaded wins before the disk is looked at, even if a file
        // with the exact name exists.
        for (const std::string& alternate : alternates)
            if (const std::uint32_t id = find(alternate))
                return id;

        // The set gate: directories load only as part of a set, bare names only outside one.
        if (pSetManager && hasDirectory(name) != pSetManager->isLoadingSet())
            return 0;

        std::vector<std::string> candidates{std::string(name)};
        candidates.insert(candidates.end(), alternates.begin(), alternates.end());
        bool found = false;
        std::uint32_t id = 0;
        for (const std::string& candidate : candidates)
        {
            if (hasDirectory(name))
                id = loadFromFile(string(candidate), sizePolicy);
            else
                id = search(candidate, sizePolicy, found);
            if (id)
                break;
        }
        // Set after the loop, so a name with alternates reports one failure and not one for each
        // candidate.
        if (!id)
            BaseUserError::instance().setErrorType(lenient && found ? BaseUserError::WARNING
                                                                    : BaseUserError::RECOVERABLE);
        return id;
    }
};

RenTexManager& RenTexManager::instance()
{
    // A static handle reaches this line in its own constructor, so the manager is complete before
    // the handle is and is destroyed after it.
    static RenTexManager manager;
    return manager;
}

RenTexManager::RenTexManager() : pImpl_(std::make_unique<Impl>())
{
    pImpl_->pMemory = std::make_unique<RenTextureMemoryManager>(*this);
    pImpl_->bodies.reserve(1024);
    pImpl_->searchPaths.reserve(16);
    pImpl_->searchPaths.push_back(SysPathName("."));
    // The manager holds a use of its own on this body, so handles coming and going never bring its
    // count to 0.
    auto* pNoTexture = new RenITexBody(0);
    pNoTexture->addRef();
    pImpl_->bodies.push_back(pNoTexture);
    pImpl_->bodyCount = 1;
    pImpl_->use16BitFormats =
        SysRegistry::instance().queryIntegerValue("options", "Force 32-bit Textures", SysRegistry::CURRENT_USER) == 0;
}

RenTexManager::~RenTexManager()
{
    // The set manager goes while the body table still stands; the memory manager goes last because
    // the loop reports the bodies to it.
    pImpl_->pSetManager.reset();
    for (RenITexBody* pBody : pImpl_->bodies)
        if (pBody)
        {
            pImpl_->pMemory->bodyRemoved(*pBody);
            delete pBody;
        }
    pImpl_->bodies.clear();
    pImpl_->pMemory.reset();
}

namespace
{
const RenTextureMemoryConfig& memoryConfig()
{
    // Runs once, so the memory size is fixed too: a device created after the first call does not
    // change it.
    static const RenTextureMemoryConfig config = [] {
        string fileName =
            SysRegistry::instance().queryStringValue("options", "Texture Memory Config File", SysRegistry::CURRENT_USER);
        if (fileName.empty())
            fileName = "SysMemConfig.dat";
        const RenIDevice* pDevice = RenIDevice::pRenIDev();
        const std::uint64_t memory =
            pDevice ? pDevice->capabilities().totalPhysicalMemory() : platform::gfx::physicalMemory();
        return RenTextureMemoryConfig(SysPathName(fileName), memory);
    }();
    return config;
}
} // namespace

RenTexture RenTexManager::createTexture(std::string_view name, bool lenient)
{
    return RenTexture(pImpl_->load(name, memoryConfig(), lenient));
}

// The id carries no use. A newly loaded body has a count of 0 until a handle is made on it or
// addRef is called.
std::uint32_t RenTexManager::load(std::string_view name, const RenTextureSizePolicy& sizePolicy, bool lenient)
{
    return pImpl_->load(name, sizePolicy, lenient);
}

RenTexture RenTexManager::createBlankTexture(std::uint32_t width, std::uint32_t height, bool alpha)
{
    Impl& impl = *pImpl_;
    const std::uint32_t id = impl.firstFreeId();
    auto* pBody = new RenITexBody(id);
    // The body is registered only after this succeeds, so a failure has nothing to undo in the
    // table.
    if (!pBody->createBlank(width, height, alpha, impl.use16BitFormats))
    {
        delete pBody;
        return RenTexture();
    }
    pBody->namedByFileName(false);
    impl.registerBody(pBody);
    return RenTexture(id);
}

ctl_vector<SysPathName>& RenTexManager::searchPaths()
{
    return pImpl_->searchPaths;
}

// Replaces the whole list, the initial "." included. Textures already loaded are still found by
// name, since find does not look at directories.
void RenTexManager::setSearchPaths(const ctl_vector<SysPathName>& paths)
{
    pImpl_->searchPaths = paths;
}

bool RenTexManager::use16BitFormats() const
{
    return pImpl_->use16BitFormats;
}

void RenTexManager::setUse16BitFormats(bool on)
{
    pImpl_->use16BitFormats = on;
}

// Null for an id beyond the table and for a free one.
RenITexBody* RenTexManager::body(std::uint32_t id) const
{
    return id < pImpl_->bodies.size() ? pImpl_->bodies[id] : nullptr;
}

void RenTexManager::addRef(std::uint32_t id)
{
    pImpl_->bodies[id]->addRef();
}

// Each call must match an earlier addRef. The count is unsigned, so a release at 0 would wrap to
// 4294967295 and the body would stay.
void RenTexManager::release(std::uint32_t id)
{
    RenITexBody* pBody = pImpl_->bodies[id];
    if (pBody->release() != 0)
        return;
    const auto found = pImpl_->names.find(keyOf(pBody->name()));
    if (found != pImpl_->names.end() && found->second == id)
        pImpl_->names.erase(found);
    // The memory manager has to hear of this while the body still exists. Clearing the slot frees
    // the id for the next load, so an id kept beyond the last use may later mean another texture.
    pImpl_->pMemory->bodyRemoved(*pBody);
    --pImpl_->bodyCount;
    delete pBody;
    pImpl_->bodies[id] = nullptr;
}

std::uint32_t RenTexManager::bodyCount() const
{
    return pImpl_->bodyCount;
}

std::uint32_t RenTexManager::tableSize() const
{
    return static_cast<std::uint32_t>(pImpl_->bodies.size());
}

std::uint32_t RenTexManager::largestBody() const
{
    return pImpl_->largestBody;
}

// The first call also brings the set gate in load into force, which changes what names can load
// from then on.
RenTextureSetManager& RenTexManager::textureSetManager()
{
    if (!pImpl_->pSetManager)
        pImpl_->pSetManager = std::make_unique<RenTextureSetManager>();
    return *pImpl_->pSetManager;
}

bool RenTexManager::hasTextureSetManager() const
{
    return pImpl_->pSetManager != nullptr;
}

RenTextureSetManager* RenTexManager::pTextureSetManager() const
{
    return pImpl_->pSetManager.get();
}

// Lifts the set gate again. References and pointers to the set manager obtained earlier are dead
// afterwards.
void RenTexManager::deleteTextureSetManager()
{
    pImpl_->pSetManager.reset();
}

RenTextureMemoryManager& RenTexManager::memoryManager()
{
    return *pImpl_->pMemory;
}

// Without a current device the frame starts with 0 bytes available, and endFrame passes null
// statistics.
void RenTexManager::startFrame()
{
    const RenIDevice* pDevice = RenIDevice::pRenIDev();
    pImpl_->pMemory->startFrame(pDevice ? pDevice->capabilities().availableTextureMemory() : 0);
}

void RenTexManager::endFrame()
{
    const RenIDevice* pDevice = RenIDevice::pRenIDev();
    pImpl_->pMemory->endFrame(pDevice ? pDevice->statistics() : nullptr);
}

void RenTexManager::noteUse(RenITexBody& body)
{
    pImpl_->pMemory->noteUse(body);
}

void RenTexManager::deviceDestroyed()
{
    pImpl_->pMemory->forgetStatistics();
}

std::ostream& operator<<(std::ostream& out, const RenTexManager& manager)
{
    return out << "RenTexManager bodies=" << manager.pImpl_->bodyCount << " names=" << manager.pImpl_->names.size();
}
