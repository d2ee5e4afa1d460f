#pragma once
// The game's settings in the registry: "SOFTWARE\<company>\<product>\<subkey>", in the hive of
// the current user (hive argument non-zero) or of the local machine (0).
//
// Reads fall back to "" or 0, writes and low-level calls answer 1 on failure; nothing is
// logged. Every result except queryIntegerValueUnrecorded's passes through the recorder channel
// "system" (26): a recorded run plays back with the values it saw, without touching the live
// registry; when the playback fails, the call is made live. Handles are numbered by this
// class; a handle played back by createKey reaches the key it named in the recorded run
// should the playback end before the calls through it. Main thread only.

#include "containers/string.hpp"

#include "platform/registry/registry.hpp"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string_view>

class SysRegistryImpl;

class SysRegistry
{
public:
    using KeyHandle = platform::registry::KeyHandle;

    enum Hive
    {
        LOCAL_MACHINE = 0,
        CURRENT_USER = 1
    };

    // Value type codes of the low-level value operations.
    enum ValueType
    {
        BINARY = 0,
        INTEGER = 1,
        MULTI_STRING = 2,
        STRING = 3
    };

    enum ReturnValue
    {
        SUCCESS = 0,
        FAILURE = 1
    };

    static SysRegistry& instance();

    void setCompanyName(std::string_view name);
    void setProductName(std::string_view name);
    const string& productName() const;
    bool isRootSet() const;
    // "SOFTWARE", then "\" company "\" product once the product is set.
    const string& rootPath() const;

    string queryStringValue(std::string_view subkey, std::string_view name, int hive);
    std::uint32_t queryIntegerValue(std::string_view subkey, std::string_view name, int hive);
    // Always the live registry: neither recorded nor played back.
    std::uint32_t queryIntegerValueUnrecorded(std::string_view subkey, std::string_view name, int hive);
    void setStringValue(std::string_view subkey, std::string_view name, std::string_view text, int hive);
    void setIntegerValue(std::string_view subkey, std::string_view name, std::uint32_t value, int hive);

    // Low-level key operations: the key stays open and cached until closeKey.
    int createKey(std::string_view subkey, KeyHandle* pHandle, int hive);
    // *pSize holds the buffer's size and becomes the bytes read; the stored type is not checked.
    int queryValue(KeyHandle handle, std::string_view name, int typeCode, void* pData, std::uint32_t* pSize);
    int setValue(KeyHandle handle, std::string_view name, int typeCode, const void* pData, std::uint32_t size);
    int closeKey(KeyHandle handle);

    friend std::ostream& operator<<(std::ostream& out, const SysRegistry& registry);

    SysRegistry(const SysRegistry&) = delete;
    SysRegistry& operator=(const SysRegistry&) = delete;

private:
    SysRegistry();
    ~SysRegistry();

    std::unique_ptr<SysRegistryImpl> pImpl_;
};
