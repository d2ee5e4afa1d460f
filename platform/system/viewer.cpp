/*
 * Carries debug texts to a viewer over a local datagram socket. sendToViewer opens a socket for
 * each text and closes it again, so senders keep no state; ViewerSocket owns the bound end and its
 * file for as long as it lives. Both ends derive the address from viewerSocketPath and share one
 * payload layout.
 */
#include "platform/system/viewer.hpp"

#include "platform/system/runtimefolder.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace platform::system
{
namespace
{
bool makeAddress(const std::filesystem::path& path, sockaddr_un* pAddress)
{
    std::memset(pAddress, 0, sizeof *pAddress);
    pAddress->sun_family = AF_UNIX;
    const std::string text = path.string();
    // The closing zero must fit too: with the 108 bytes Linux gives sun_path, 107 characters is
    // the longest path.
    if (text.empty() || text.size() >= sizeof pAddress->sun_path)
        return false;
    std::memcpy(pAddress->sun_path, text.c_str(), text.size() + 1);
    return true;
}
} // namespace

std::filesystem::path viewerSocketPath()
{
    const std::filesystem::path folder = runtimeFolder();
    return folder.empty() ? folder : folder / "recdbg";
}

bool sendToViewer(int sequence, std::string_view text)
{
    sockaddr_un address;
    if (!makeAddress(viewerSocketPath(), &address))
        return false;
    const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // Sequence 7 with the text "hi" becomes "TQDBG7", a zero, "hi" and a zero: 10 bytes.
    std::string payload = "TQDBG" + std::to_string(sequence);
    payload.push_back('\0');
    payload.append(text);
    payload.push_back('\0');
    const ssize_t sent = sendto(fd, payload.data(), payload.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
                                reinterpret_cast<const sockaddr*>(&address), sizeof address);
    close(fd);
    return sent == static_cast<ssize_t>(payload.size());
}

ViewerSocket::ViewerSocket() : path_(viewerSocketPath())
{
    sockaddr_un address;
    if (!makeAddress(path_, &address))
        return;
    fd_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0)
        return;
    // bind refuses a path that already exists, so a leftover file must go first.
    unlink(path_.c_str());
    // The umask belongs to the whole process, so it is narrowed only around bind.
    const mode_t old = umask(0177); // the socket file is created 0600
    const int bound = bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    umask(old);
    if (bound != 0 || chmod(path_.c_str(), 0600) != 0)
    {
        close(fd_);
        fd_ = -1;
    }
}

ViewerSocket::~ViewerSocket()
{
    if (fd_ >= 0)
    {
        close(fd_);
        unlink(path_.c_str());
    }
}

std::optional<ViewerMessage> ViewerSocket::receive(int timeoutMs)
{
    if (fd_ < 0)
        return std::nullopt;
    pollfd waiting = {fd_, POLLIN, 0};
    // Both a timeout (0) and an error (-1) end here.
    if (poll(&waiting, 1, timeoutMs) != 1)
        return std::nullopt;
    std::vector<char> buffer(1 << 20);
    const ssize_t size = recv(fd_, buffer.data(), buffer.size(), 0);
    if (size <= 0)
        return std::nullopt;
    const std::string_view payload(buffer.data(), static_cast<std::size_t>(size));
    const std::size_t nameEnd = payload.find('\0');
    if (nameEnd == std::string_view::npos || !payload.starts_with("TQDBG") || payload.back() != '\0')
        return std::nullopt;
    ViewerMessage message;
    message.mappingName = std::string(payload.substr(0, nameEnd));
    // Skips the five letters of "TQDBG".
    message.sequence = std::atoi(message.mappingName.c_str() + 5);
    // Leaves out both zeros: for the 10 bytes of "TQDBG7" and "hi", nameEnd is 6 and the length 10
    // - 6 - 2 = 2.
    message.text = std::string(payload.substr(nameEnd + 1, payload.size() - nameEnd - 2));
    return message;
}
} // namespace platform::system
