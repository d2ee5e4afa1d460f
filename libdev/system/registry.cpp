#include "system/registry.hpp"

#include "base/debugprint.hpp"

#include "system/recorderchannel.hpp"

#include "recorder/recorder.hpp"

#include <algorithm>
#include <limits>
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

    // A handle played back from a recording: the key it stood for in the recorded run, and the
    // live key opened for it once the playback has ended (0 until then).
    struct PlayedKey
    {
        CacheKey key;
        SysRegistry::KeyHandle live = 0;
        bool ownsLive = false;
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

    CacheKey cacheKey(std::string_view subkey, int hive) const { return CacheKey{keyPath(subkey), hive != 0 ? 1 : 0}; }

    bool isCached(std::string_view subkey, int hive) const { return cache_.count(cacheKey(subkey, hive)) != 0; }

    // Opens (or, with create, creates) the key; a cached key is handed out again.
    int openKey(std::string_view subkey, SysRegistry::KeyHandle* pHandle, int hive, bool create)
    {
        return openKey(cacheKey(subkey, hive), pHandle, create);
    }

    int openKey(const CacheKey& key, SysRegistry::KeyHandle* pHandle, bool create)
    {
        const auto found = cache_.find(key);
        if (found != cache_.end())
        {
            *pHandle = found->second;
            return SysRegistry::SUCCESS;
        }
        reg::KeyHandle liveHandle = 0;
        const reg::Hive hive = hiveOf(key.hive);
        const reg::Result result = create ? reg::createKey(hive, key.path.view(), &liveHandle)
                                          : reg::openKey(hive, key.path.view(), &liveHandle);
        if (result != reg::Result::ok)
        {
            *pHandle = 0;
            return SysRegistry::FAILURE;
        }
        const SysRegistry::KeyHandle handle = newHandle();
        cache_.emplace(key, handle);
        openKeys_.push_back(handle);
        liveHandles_.emplace(handle, liveHandle);
        *pHandle = handle;
        return SysRegistry::SUCCESS;
    }

    // Handles are numbered here, never reusing one that a recording has handed out, so that a
    // played-back handle and a live one are never the same number.
    SysRegistry::KeyHandle newHandle()
    {
        const SysRegistry::KeyHandle handle = nextHandle_++;
        if (nextHandle_ == 0)
            nextHandle_ = 1;
        return handle;
    }

    void notePlayedBack(SysRegistry::KeyHandle handle, const CacheKey& key)
    {
        if (handle == 0)
            return;
        if (handle >= nextHandle_ && handle != std::numeric_limits<SysRegistry::KeyHandle>::max())
            nextHandle_ = handle + 1;
        const auto found = playedKeys_.find(handle);
        if (found == playedKeys_.end() || found->second.key.path != key.path || found->second.key.hive != key.hive)
            playedKeys_.insert_or_assign(handle, PlayedKey{key});
    }

    // The live key behind a handle: for a played-back one (the playback has ended since), the key
    // it stood for, opened now; 0 for a handle that names no key.
    reg::KeyHandle liveKey(SysRegistry::KeyHandle handle)
    {
        const auto played = playedKeys_.find(handle);
        if (played != playedKeys_.end())
        {
            PlayedKey& entry = played->second;
            if (entry.live == 0)
            {
                entry.ownsLive = cache_.count(entry.key) == 0;
                if (openKey(entry.key, &entry.live, true) != SysRegistry::SUCCESS)
                    return 0;
            }
            handle = entry.live;
        }
        const auto live = liveHandles_.find(handle);
        return live == liveHandles_.end() ? 0 : live->second;
    }

    // Closes the key live and drops it from the cache and the list.
    int forgetKeyLive(SysRegistry::KeyHandle handle)
    {
        const auto live = liveHandles_.find(handle);
        if (live == liveHandles_.end() || reg::closeKey(live->second) != reg::Result::ok)
            return SysRegistry::FAILURE;
        liveHandles_.erase(live);
        for (auto it = cache_.begin(); it != cache_.end(); ++it)
            if (it->second == handle)
            {
                cache_.erase(it);
                break;
            }
        openKeys_.erase(std::remove(openKeys_.begin(), openKeys_.end(), handle), openKeys_.end());
        return SysRegistry::SUCCESS;
    }

    // A caller's close: of a played-back handle, only the live key opened for it, and only when
    // nobody else had that key open.
    int closeLive(SysRegistry::KeyHandle handle)
    {
        const auto played = playedKeys_.find(handle);
        if (played == playedKeys_.end())
            return forgetKeyLive(handle);
        const PlayedKey entry = played->second;
        playedKeys_.erase(played);
        return entry.live != 0 && entry.ownsLive ? forgetKeyLive(entry.live) : SysRegistry::SUCCESS;
    }

    // createKey's recording and playback; a handle played back for a caller is remembered, so
    // that its later calls reach the right key should the playback end before them.
    int createKey(std::string_view subkey, SysRegistry::KeyHandle* pHandle, int hive, bool forCaller)
    {
        if (playingBack())
        {
            const int result = channel().playbackReturnValue();
            const SysRegistry::KeyHandle handle = channel().playbackKey();
            if (playedBack())
            {
                *pHandle = result == SysRegistry::SUCCESS ? handle : 0;
                if (forCaller && result == SysRegistry::SUCCESS)
                    notePlayedBack(handle, cacheKey(subkey, hive));
                return result;
            }
        }
        const int result = openKey(subkey, pHandle, hive, true);
        if (recording())
        {
            channel().recordReturnValue(result);
            channel().recordKey(*pHandle);
        }
        return result;
    }

    // Played-back handles are only numbers: nothing to close then.
    int forgetKey(SysRegistry::KeyHandle handle)
    {
        return playingBack() ? SysRegistry::SUCCESS : forgetKeyLive(handle);
    }

    // Reads a value live; on failure the size is left as it was.
    int queryLive(SysRegistry::KeyHandle handle, std::string_view name, void* pData, std::uint32_t* pSize)
    {
        std::uint32_t size = *pSize;
        if (reg::queryValue(liveKey(handle), name, nullptr, static_cast<std::uint8_t*>(pData), &size) != reg::Result::ok)
            return SysRegistry::FAILURE;
        *pSize = size;
        return SysRegistry::SUCCESS;
    }

    int setLive(SysRegistry::KeyHandle handle, std::string_view name, int typeCode, const void* pData, std::uint32_t size)
    {
        return reg::setValue(liveKey(handle), name, valueTypeOf(typeCode), static_cast<const std::uint8_t*>(pData),
                             size) == reg::Result::ok
                   ? SysRegistry::SUCCESS
                   : SysRegistry::FAILURE;
    }

    // The write of setStringValue and setIntegerValue: the key made (a cached one reused), the
    // write recorded or played back, and the key forgotten again unless it was cached before.
    void setValueOfKey(std::string_view subkey, std::string_view name, int hive, int typeCode, const void* pData,
                       std::uint32_t size)
    {
        const bool wasCached = isCached(subkey, hive);
        SysRegistry::KeyHandle handle = 0;
        if (createKey(subkey, &handle, hive, false) != SysRegistry::SUCCESS)
            return;
        if (playingBack())
        {
            channel().playbackReturnValue();
            if (playedBack())
                return;
            // The playback failed here: the value is written live.
            if (openKey(subkey, &handle, hive, true) != SysRegistry::SUCCESS)
                return;
        }
        const int result = setLive(handle, name, typeCode, pData, size);
        if (recording())
            channel().recordReturnValue(result);
        if (!wasCached)
            forgetKey(handle);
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
    // The platform's key behind each handle of the list.
    std::map<SysRegistry::KeyHandle, reg::KeyHandle> liveHandles_;
    std::map<SysRegistry::KeyHandle, PlayedKey> playedKeys_;
    SysRegistry::KeyHandle nextHandle_ = 1;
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
    // The list holds live keys only, whatever the recorder's state: each is closed once.
    while (!pImpl_->openKeys_.empty())
    {
        const KeyHandle handle = pImpl_->openKeys_.front();
        const int result = pImpl_->forgetKeyLive(handle);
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
        if (pImpl_->queryLive(handle, name, buffer, &size) == SUCCESS)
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
    if (pImpl_->queryLive(handle, name, bytes, &size) == SUCCESS)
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
    pImpl_->setValueOfKey(subkey, name, hive, STRING, data.data(), static_cast<std::uint32_t>(data.size()));
}

void SysRegistry::setIntegerValue(std::string_view subkey, std::string_view name, std::uint32_t value, int hive)
{
    const std::uint8_t data[4] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                                  static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
    pImpl_->setValueOfKey(subkey, name, hive, INTEGER, data, 4);
}

int SysRegistry::createKey(std::string_view subkey, KeyHandle* pHandle, int hive)
{
    return pImpl_->createKey(subkey, pHandle, hive, true);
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
    const int result = pImpl_->queryLive(handle, name, pData, pSize);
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
    const int result = pImpl_->setLive(handle, name, typeCode, pData, size);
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
        {
            pImpl_->playedKeys_.erase(handle);
            return result;
        }
    }
    const int result = pImpl_->closeLive(handle);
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
