#include "system/registry.hpp"

#include "base/debugprint.hpp"

#include "system/recorderchannel.hpp"

#include "recorder/recorder.hpp"

#include <algorithm>
#include <map>
#include <ostream>
#include <vector>

namespace reg = platform::registry;

namespace
{
constexpr std::uint32_t kStringBufferSize = 1024;

reg::Hive hiveOf(int hive)
{
    return hive != 0 ? reg::Hive::currentUser : reg::Hive::localMachine;
}

reg::ValueType valueTypeOf(int typeCode)
{
    switch (typeCode)
    {
    case SysRegistry::BINARY:
        return reg::ValueType::binary;
    case SysRegistry::INTEGER:
        return reg::ValueType::dword;
    case SysRegistry::MULTI_STRING:
        return reg::ValueType::multiString;
    case SysRegistry::STRING:
        return reg::ValueType::string;
    default:
        return reg::ValueType::none;
    }
}

bool playingBack()
{
    return RecRecorder::instance().state() == RecRecorder::PLAYING;
}

// After a playback on entry: whether it gave the recorded values (else the call is made live).
bool playedBack()
{
    return !RecRecorder::instance().playbackFailed();
}

bool recording()
{
    return RecRecorder::instance().state() == RecRecorder::RECORDING;
}

const SysRecorderChannel& channel()
{
    return SysRecorderChannel::instance();
}
} // namespace

class SysRegistryImpl
{
public:
    // The cache tells the hives apart: the same path names two keys.
    struct CacheKey
    {
        string path;
        int hive;
        bool operator<(const CacheKey& other) const
        {
            if (path != other.path)
                return path < other.path;
            return hive < other.hive;
        }
    };

    string keyPath(std::string_view subkey) const
    {
        string path = rootPath_;
        if (!subkey.empty())
        {
            path += '\\';
            path += subkey;
        }
        return path;
    }

    bool isCached(std::string_view subkey, int hive) const
    {
        return cache_.count(CacheKey{keyPath(subkey), hive != 0 ? 1 : 0}) != 0;
    }

    // Opens (or, with create, creates) the key; a cached key is handed out again.
    int openKey(std::string_view subkey, SysRegistry::KeyHandle* pHandle, int hive, bool create)
    {
        CacheKey key{keyPath(subkey), hive != 0 ? 1 : 0};
        const auto found = cache_.find(key);
        if (found != cache_.end())
        {
            *pHandle = found->second;
            return SysRegistry::SUCCESS;
        }
        reg::KeyHandle handle = 0;
        const reg::Result result = create ? reg::createKey(hiveOf(hive), key.path.view(), &handle)
                                          : reg::openKey(hiveOf(hive), key.path.view(), &handle);
        if (result != reg::Result::ok)
        {
            *pHandle = 0;
            return SysRegistry::FAILURE;
        }
        cache_.emplace(std::move(key), handle);
        openKeys_.push_back(handle);
        *pHandle = handle;
        return SysRegistry::SUCCESS;
    }

    // Closes the key live and drops it from the cache and the list.
    int forgetKeyLive(SysRegistry::KeyHandle handle)
    {
        if (reg::closeKey(handle) != reg::Result::ok)
            return SysRegistry::FAILURE;
        for (auto it = cache_.begin(); it != cache_.end(); ++it)
            if (it->second == handle)
            {
                cache_.erase(it);
                break;
            }
        openKeys_.erase(std::remove(openKeys_.begin(), openKeys_.end(), handle), openKeys_.end());
        return SysRegistry::SUCCESS;
    }

    // Played-back handles are only numbers: nothing to close then.
    int forgetKey(SysRegistry::KeyHandle handle)
    {
        return playingBack() ? SysRegistry::SUCCESS : forgetKeyLive(handle);
    }

    // Reads a value live; on failure the size is left as it was.
    static int queryLive(SysRegistry::KeyHandle handle, std::string_view name, void* pData, std::uint32_t* pSize)
    {
        std::uint32_t size = *pSize;
        if (reg::queryValue(handle, name, nullptr, static_cast<std::uint8_t*>(pData), &size) != reg::Result::ok)
            return SysRegistry::FAILURE;
        *pSize = size;
        return SysRegistry::SUCCESS;
    }

    static int setLive(SysRegistry::KeyHandle handle, std::string_view name, int typeCode, const void* pData,
                       std::uint32_t size)
    {
        return reg::setValue(handle, name, valueTypeOf(typeCode), static_cast<const std::uint8_t*>(pData), size) ==
                       reg::Result::ok
                   ? SysRegistry::SUCCESS
                   : SysRegistry::FAILURE;
    }

    void rebuildRootPath()
    {
        rootPath_ = root_;
        rootPath_ += '\\';
        rootPath_ += company_;
        rootPath_ += '\\';
        rootPath_ += product_;
    }

    std::map<CacheKey, SysRegistry::KeyHandle> cache_;
    std::vector<SysRegistry::KeyHandle> openKeys_;
    string root_{"SOFTWARE"};
    string company_;
    string product_;
    string rootPath_{"SOFTWARE"};
    bool productSet_ = false;
    bool companySet_ = false;
};

SysRegistry& SysRegistry::instance()
{
    static SysRegistry registry;
    return registry;
}

SysRegistry::SysRegistry()
    : pImpl_(std::make_unique<SysRegistryImpl>())
{
    // Made first, so that they outlive this object, which records the closes at exit.
    RecRecorder::instance();
    SysRecorderChannel::instance();
}

SysRegistry::~SysRegistry()
{
    while (!pImpl_->openKeys_.empty())
    {
        const KeyHandle handle = pImpl_->openKeys_.front();
        const int result = pImpl_->forgetKey(handle);
        if (recording())
            channel().recordReturnValue(result);
        if (result != SUCCESS)
            pImpl_->openKeys_.erase(pImpl_->openKeys_.begin());
    }
}

void SysRegistry::setCompanyName(std::string_view name)
{
    pImpl_->company_ = name;
    pImpl_->companySet_ = true;
    if (pImpl_->productSet_)
        pImpl_->rebuildRootPath();
}

void SysRegistry::setProductName(std::string_view name)
{
    pImpl_->product_ = name;
    pImpl_->productSet_ = true;
    pImpl_->rebuildRootPath();
}

const string& SysRegistry::productName() const
{
    return pImpl_->product_;
}

bool SysRegistry::isRootSet() const
{
    return pImpl_->companySet_ && pImpl_->productSet_;
}

const string& SysRegistry::rootPath() const
{
    return pImpl_->rootPath_;
}

string SysRegistry::queryStringValue(std::string_view subkey, std::string_view name, int hive)
{
    if (playingBack())
    {
        string value = channel().playbackStringValue();
        if (playedBack())
            return value;
        // The playback failed on this read: the value is taken live.
    }
    string value;
    const bool wasCached = pImpl_->isCached(subkey, hive);
    KeyHandle handle = 0;
    if (pImpl_->openKey(subkey, &handle, hive, false) == SUCCESS)
    {
        char buffer[kStringBufferSize];
        std::uint32_t size = kStringBufferSize;
        if (SysRegistryImpl::queryLive(handle, name, buffer, &size) == SUCCESS)
            value.assign(buffer, static_cast<std::size_t>(std::find(buffer, buffer + size, '\0') - buffer));
        if (!wasCached)
            pImpl_->forgetKeyLive(handle);
    }
    if (recording())
        channel().recordStringValue(value);
    return value;
}

std::uint32_t SysRegistry::queryIntegerValue(std::string_view subkey, std::string_view name, int hive)
{
    if (playingBack())
    {
        const std::uint32_t value = channel().playbackIntegerValue();
        if (playedBack())
            return value;
    }
    const std::uint32_t value = queryIntegerValueUnrecorded(subkey, name, hive);
    if (recording())
        channel().recordIntegerValue(value);
    return value;
}

std::uint32_t SysRegistry::queryIntegerValueUnrecorded(std::string_view subkey, std::string_view name, int hive)
{
    const bool wasCached = pImpl_->isCached(subkey, hive);
    KeyHandle handle = 0;
    if (pImpl_->openKey(subkey, &handle, hive, false) != SUCCESS)
        return 0;
    std::uint8_t bytes[4] = {0, 0, 0, 0};
    std::uint32_t size = 4;
    std::uint32_t value = 0;
    if (SysRegistryImpl::queryLive(handle, name, bytes, &size) == SUCCESS)
        value = static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
                static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
    if (!wasCached)
        pImpl_->forgetKeyLive(handle);
    return value;
}

void SysRegistry::setStringValue(std::string_view subkey, std::string_view name, std::string_view text, int hive)
{
    // REG_SZ with its terminating zero counted.
    std::vector<std::uint8_t> data(text.begin(), text.end());
    data.push_back(0);
    const bool wasCached = pImpl_->isCached(subkey, hive);
    KeyHandle handle = 0;
    if (createKey(subkey, &handle, hive) != SUCCESS)
        return;
    if (playingBack())
    {
        channel().playbackReturnValue();
        if (playedBack())
            return;
        // The playback failed here: the value is written live.
        if (pImpl_->openKey(subkey, &handle, hive, true) != SUCCESS)
            return;
    }
    const int result = SysRegistryImpl::setLive(handle, name, STRING, data.data(), static_cast<std::uint32_t>(data.size()));
    if (recording())
        channel().recordReturnValue(result);
    if (!wasCached)
        pImpl_->forgetKey(handle);
}

void SysRegistry::setIntegerValue(std::string_view subkey, std::string_view name, std::uint32_t value, int hive)
{
    const std::uint8_t data[4] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                                  static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
    const bool wasCached = pImpl_->isCached(subkey, hive);
    KeyHandle handle = 0;
    if (createKey(subkey, &handle, hive) != SUCCESS)
        return;
    if (playingBack())
    {
        channel().playbackReturnValue();
        if (playedBack())
            return;
        if (pImpl_->openKey(subkey, &handle, hive, true) != SUCCESS)
            return;
    }
    const int result = SysRegistryImpl::setLive(handle, name, INTEGER, data, 4);
    if (recording())
        channel().recordReturnValue(result);
    if (!wasCached)
        pImpl_->forgetKey(handle);
}

int SysRegistry::createKey(std::string_view subkey, KeyHandle* pHandle, int hive)
{
    if (playingBack())
    {
        const int result = channel().playbackReturnValue();
        const KeyHandle handle = channel().playbackKey();
        if (playedBack())
        {
            *pHandle = result == SUCCESS ? handle : 0;
            return result;
        }
    }
    const int result = pImpl_->openKey(subkey, pHandle, hive, true);
    if (recording())
    {
        channel().recordReturnValue(result);
        channel().recordKey(*pHandle);
    }
    return result;
}

int SysRegistry::queryValue(KeyHandle handle, std::string_view name, int, void* pData, std::uint32_t* pSize)
{
    if (playingBack())
    {
        const int result = channel().playbackReturnValue();
        // A failed query was recorded with no data: the caller's buffer stays as it was.
        std::uint32_t size = 0;
        channel().playbackBuffer(pData, *pSize, &size);
        if (playedBack())
        {
            if (result == SUCCESS)
                *pSize = size;
            return result;
        }
    }
    const int result = SysRegistryImpl::queryLive(handle, name, pData, pSize);
    if (recording())
    {
        channel().recordReturnValue(result);
        if (result == SUCCESS)
            channel().recordBuffer(pData, *pSize);
        else
            channel().recordBuffer(nullptr, 0);
    }
    return result;
}

int SysRegistry::setValue(KeyHandle handle, std::string_view name, int typeCode, const void* pData, std::uint32_t size)
{
    if (playingBack())
    {
        const int result = channel().playbackReturnValue();
        if (playedBack())
            return result;
    }
    const int result = SysRegistryImpl::setLive(handle, name, typeCode, pData, size);
    if (recording())
        channel().recordReturnValue(result);
    return result;
}

int SysRegistry::closeKey(KeyHandle handle)
{
    if (playingBack())
    {
        const int result = channel().playbackReturnValue();
        if (playedBack())
            return result;
    }
    const int result = pImpl_->forgetKeyLive(handle);
    if (recording())
        channel().recordReturnValue(result);
    return result;
}

std::ostream& operator<<(std::ostream& out, const SysRegistry& registry)
{
    const SysRegistryImpl& impl = *registry.pImpl_;
    baseWriteDebugStart(out, "SysRegistry", &registry);
    out << "pImpl_ " << static_cast<const void*>(&impl) << std::endl;
    for (const auto& [key, handle] : impl.cache_)
        out << " cached " << (key.hive ? "current user " : "local machine ") << key.path << " -> " << handle
            << std::endl;
    out << " open keys " << impl.openKeys_.size() << std::endl;
    out << " rootPath_ " << impl.rootPath_ << std::endl;
    out << " company_ " << impl.company_ << (impl.companySet_ ? " (set)" : "") << std::endl;
    out << " product_ " << impl.product_ << (impl.productSet_ ? " (set)" : "") << std::endl;
    baseWriteDebugEnd(out, "SysRegistry", &registry);
    return out;
}
