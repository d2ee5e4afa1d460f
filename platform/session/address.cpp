/*
 * Stores a session address as a provider id and a list of named, typed byte strings, and decodes a
 * host name and port from it. tcpipAddress builds one through setSP and addComponent, whose size
 * checks hostname and port rely on when they read the bytes. The rest is configuration for the
 * whole process: the provider list and link timeout share one mutex, while the loopback and port
 * choices are read from the environment at each call.
 */
#include "platform/session/session.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <strings.h>

namespace platform::session
{
namespace
{
// The mutex guards both fields below it; settings() does not lock, so each caller takes it before
// touching them.
struct Settings
{
    std::mutex mutex;
    std::vector<ServiceProviderInfo> providers{{providerTcpip, u"TCP/IP"}};
    std::chrono::milliseconds linkTimeout{10000};
};

Settings& settings()
{
    static Settings* pSettings = new Settings; // lives until exit: peers may still read it
    return *pSettings;
}
} // namespace

bool Guid::isZero() const { return *this == Guid{}; }

Result Address::setSP(const Guid& provider)
{
    provider_ = provider;
    return result::ok;
}

// Checks everything before changing anything, so a refused call leaves the address as it was. A
// name already present, in whatever case, has its type and data replaced and keeps its first
// spelling. The bytes are copied, so the caller's buffer may go afterwards.
Result Address::addComponent(std::string_view name, const void* pData, std::uint32_t size, ComponentType type)
{
    if (name.empty() || (size > 0 && !pData) || size > 4096)
        return result::invalidParam;
    // port() copies four bytes without looking at the size, so a dword of another length must not
    // get in.
    if (type == ComponentType::dword && size != 4)
        return result::invalidParam;
    // A wide string counts its terminator in its byte length.
    if (type == ComponentType::wideString &&
        (size < 2 || size % 2 != 0 || static_cast<const std::uint8_t*>(pData)[size - 1] != 0 ||
         static_cast<const std::uint8_t*>(pData)[size - 2] != 0))
        return result::invalidParam;
    const auto* pBytes = static_cast<const std::uint8_t*>(pData);
    std::vector<std::uint8_t> data(pBytes, pBytes + size);
    for (Component& c : components_)
        if (c.name.size() == name.size() && strncasecmp(c.name.c_str(), name.data(), name.size()) == 0)
        {
            c.type = type;
            c.data = std::move(data);
            return result::ok;
        }
    components_.push_back(Component{std::string(name), type, std::move(data)});
    return result::ok;
}

// On entry *pSize is the room in the buffer, on return the size of the data. The type is filled in
// even when the buffer is too small; for an unknown name neither is touched.
Result Address::getComponent(std::string_view name, void* pData, std::uint32_t* pSize, ComponentType* pType) const
{
    if (!pSize)
        return result::invalidParam;
    for (const Component& c : components_)
        if (c.name.size() == name.size() && strncasecmp(c.name.c_str(), name.data(), name.size()) == 0)
        {
            if (pType)
                *pType = c.type;
            const auto needed = static_cast<std::uint32_t>(c.data.size());
            // A null buffer counts as too small even for an empty component, so a size query is
            // answered with bufferTooSmall, not ok.
            if (!pData || *pSize < needed)
            {
                *pSize = needed;
                return result::bufferTooSmall;
            }
            if (needed > 0)
                std::memcpy(pData, c.data.data(), needed);
            *pSize = needed;
            return result::ok;
        }
    return result::invalidParam;
}

std::shared_ptr<Address> Address::duplicate() const { return std::make_shared<Address>(*this); }

std::u16string Address::hostname() const
{
    for (const Component& c : components_)
        if (c.type == ComponentType::wideString && strcasecmp(c.name.c_str(), "hostname") == 0)
        {
            std::u16string text;
            for (std::size_t i = 0; i + 1 < c.data.size(); i += 2)
            {
                // Joins the low byte and the high byte by hand, so neither alignment nor the
                // machine's byte order matters: 41 00 gives "A".
                const char16_t ch = static_cast<char16_t>(c.data[i] | (c.data[i + 1] << 8));
                if (ch == 0)
                    break;
                text.push_back(ch);
            }
            return text;
        }
    return {};
}

// Gives 0 both when there is no port and when the component of that name is not a dword. The value
// is not limited to 16 bits here.
std::uint32_t Address::port() const
{
    for (const Component& c : components_)
        if (c.type == ComponentType::dword && strcasecmp(c.name.c_str(), "port") == 0)
        {
            std::uint32_t value = 0;
            std::memcpy(&value, c.data.data(), 4);
            return value;
        }
    return 0;
}

// An empty host name or a port of 0 adds no component, and hostname() and port() then read back as
// empty and 0. "ab" is stored as the six bytes 61 00 62 00 00 00.
std::shared_ptr<Address> tcpipAddress(std::u16string_view hostname, std::uint32_t port)
{
    auto pAddress = std::make_shared<Address>();
    pAddress->setSP(providerTcpip);
    if (!hostname.empty())
    {
        // Little-endian char16_t with the terminator, as the component is stored.
        std::vector<std::uint8_t> bytes;
        for (const char16_t c : hostname)
        {
            bytes.push_back(static_cast<std::uint8_t>(c));
            bytes.push_back(static_cast<std::uint8_t>(c >> 8));
        }
        bytes.push_back(0);
        bytes.push_back(0);
        pAddress->addComponent("hostname", bytes.data(), static_cast<std::uint32_t>(bytes.size()),
                               ComponentType::wideString);
    }
    if (port != 0)
        pAddress->addComponent("port", &port, 4, ComponentType::dword);
    return pAddress;
}

void setServiceProviders(std::vector<ServiceProviderInfo> providers)
{
    std::lock_guard lock(settings().mutex);
    settings().providers = std::move(providers);
}

std::vector<ServiceProviderInfo> serviceProviders()
{
    // The list is copied while the lock is held, so the caller's copy is unaffected by a later
    // setServiceProviders.
    std::lock_guard lock(settings().mutex);
    return settings().providers;
}

void setLinkTimeout(std::chrono::milliseconds timeout)
{
    std::lock_guard lock(settings().mutex);
    // Values out of range are moved to the nearest limit, not refused: 50 ms becomes 200 ms.
    settings().linkTimeout = std::clamp(timeout, std::chrono::milliseconds(200), std::chrono::milliseconds(120000));
}

std::chrono::milliseconds linkTimeout()
{
    std::lock_guard lock(settings().mutex);
    return settings().linkTimeout;
}

bool loopbackOnly()
{
    const char* value = std::getenv("VELMORA2_NET_LOOPBACK");
    // Unset, empty and exactly "0" mean no; other text means yes, even "no" or "00".
    return value && *value && std::strcmp(value, "0") != 0;
}

std::uint16_t sessionPortBase()
{
    const char* value = std::getenv("VELMORA2_NET_PORT_BASE");
    if (!value || !*value)
        return firstSessionPort;
    char* pEnd = nullptr;
    const unsigned long base = std::strtoul(value, &pEnd, 10);
    // The whole text must be a number, so "2500x" falls back to the default. The upper limit
    // leaves room for sessionPortCount ports above the base and makes the cast below lossless.
    if (*pEnd != 0 || base < 1024 || base > 65535 - sessionPortCount)
        return firstSessionPort;
    return static_cast<std::uint16_t>(base);
}

} // namespace platform::session
