#include "render/texmanager.hpp"

#include "render/texbody.hpp"
#include "render/texture.hpp"
#include "render/txwlayout.hpp"
#include "render/txwlayoutparser.hpp"

#include "base/usererror.hpp"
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
    std::vector<RenITexBody*> bodies;
    std::map<std::string, std::uint32_t> names;
    ctl_vector<SysPathName> searchPaths;
    std::uint32_t bodyCount = 0;
    std::uint32_t largestBody = 0;
    bool use16BitFormats = false;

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

    std::uint32_t loadFromFile(const string& path)
    {
        const std::uint32_t id = firstFreeId();
        auto* pBody = new RenITexBody(id);
        if (!pBody->load(path, use16BitFormats))
        {
            delete pBody;
            return 0;
        }
        pBody->namedByFileName(true);
        bodies[id] = pBody;
        if (pBody->totalBytes() > largestBody)
            largestBody = pBody->totalBytes();
        ++bodyCount;
        names.emplace(keyOf(pBody->name()), id);

        const SysPathName layoutPath(std::string(RenTXWLayout::layoutFileName(path)));
        if (layoutPath.existsAsFile())
            pBody->setLayout(RenTXWLayoutParser(layoutPath).parse());
        return id;
    }

    // A bare name from the search directories; found tells whether the name existed in one.
    std::uint32_t search(const std::string& name, bool& found)
    {
        found = false;
        for (const SysPathName& directory : searchPaths)
        {
            SysPathName candidate(directory);
            candidate.combine(SysPathName(name));
            if (!candidate.existsAsFile())
                continue;
            found = true;
            return loadFromFile(candidate.pathname());
        }
        return 0;
    }

    std::uint32_t load(std::string_view name, bool lenient)
    {
        if (const std::uint32_t id = find(name))
            return id;
        const RenTextureFamilies families(name);
        std::vector<std::string> alternates;
        if (families.alpha && name.size() >= 4)
        {
            const std::size_t at = name.size() - 4;
            alternates.push_back(std::string(name.substr(0, at)) + "1" + std::string(name.substr(at)));
        }
        if (families.oneBitAlpha && name.size() >= 5)
        {
            const std::size_t at = name.size() - 5;
            alternates.push_back(std::string(name.substr(0, at)) + std::string(name.substr(at + 1)));
        }
        for (const std::string& alternate : alternates)
            if (const std::uint32_t id = find(alternate))
                return id;

        std::vector<std::string> candidates{std::string(name)};
        candidates.insert(candidates.end(), alternates.begin(), alternates.end());
        bool found = false;
        std::uint32_t id = 0;
        for (const std::string& candidate : candidates)
        {
            if (hasDirectory(name))
                id = loadFromFile(string(candidate));
            else
                id = search(candidate, found);
            if (id)
                break;
        }
        if (!id)
            BaseUserError::instance().setErrorType(lenient && found ? BaseUserError::WARNING
                                                                    : BaseUserError::RECOVERABLE);
        return id;
    }
};

RenTexManager& RenTexManager::instance()
{
    static RenTexManager manager;
    return manager;
}

RenTexManager::RenTexManager() : pImpl_(std::make_unique<Impl>())
{
    pImpl_->bodies.reserve(1024);
    pImpl_->searchPaths.reserve(16);
    pImpl_->searchPaths.push_back(SysPathName("."));
    auto* pNoTexture = new RenITexBody(0);
    pNoTexture->addRef();
    pImpl_->bodies.push_back(pNoTexture);
    pImpl_->bodyCount = 1;
    pImpl_->use16BitFormats =
        SysRegistry::instance().queryIntegerValue("options", "Force 32-bit Textures", SysRegistry::CURRENT_USER) == 0;
}

RenTexManager::~RenTexManager()
{
    for (RenITexBody* pBody : pImpl_->bodies)
        delete pBody;
}

RenTexture RenTexManager::createTexture(std::string_view name, bool lenient)
{
    return RenTexture(pImpl_->load(name, lenient));
}

RenTexture RenTexManager::createBlankTexture(std::uint32_t width, std::uint32_t height, bool alpha)
{
    Impl& impl = *pImpl_;
    const std::uint32_t id = impl.firstFreeId();
    auto* pBody = new RenITexBody(id);
    if (!pBody->createBlank(width, height, alpha, impl.use16BitFormats))
    {
        delete pBody;
        return RenTexture();
    }
    pBody->namedByFileName(false);
    impl.bodies[id] = pBody;
    if (pBody->totalBytes() > impl.largestBody)
        impl.largestBody = pBody->totalBytes();
    ++impl.bodyCount;
    return RenTexture(id);
}

ctl_vector<SysPathName>& RenTexManager::searchPaths()
{
    return pImpl_->searchPaths;
}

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

RenITexBody* RenTexManager::body(std::uint32_t id) const
{
    return id < pImpl_->bodies.size() ? pImpl_->bodies[id] : nullptr;
}

void RenTexManager::addRef(std::uint32_t id)
{
    pImpl_->bodies[id]->addRef();
}

void RenTexManager::release(std::uint32_t id)
{
    RenITexBody* pBody = pImpl_->bodies[id];
    if (pBody->release() != 0)
        return;
    const auto found = pImpl_->names.find(keyOf(pBody->name()));
    if (found != pImpl_->names.end() && found->second == id)
        pImpl_->names.erase(found);
    --pImpl_->bodyCount;
    delete pBody;
    pImpl_->bodies[id] = nullptr;
}

std::uint32_t RenTexManager::bodyCount() const
{
    return pImpl_->bodyCount;
}

std::ostream& operator<<(std::ostream& out, const RenTexManager& manager)
{
    return out << "RenTexManager bodies=" << manager.pImpl_->bodyCount << " names=" << manager.pImpl_->names.size();
}
