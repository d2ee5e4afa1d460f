#pragma once
// The outside debug viewer, in place of the window titled "recdbg" that took each text through a
// shared mapping "TQDBG<n>" announced by the registered message "TQ_DBG_MESSAGE".
//
// - The viewer is a local datagram socket named "recdbg" in the runtime folder (runtimefolder.hpp),
//   mode 0600, so only this user's programs can talk to it.
// - One datagram per text: the mapping name "TQDBG<n>" with <n> the sequence number in decimal,
//   a zero byte, then the text and a zero byte.
// - Sending never blocks: with no viewer, or a viewer that does not keep up, the text is dropped.
// - ViewerSocket is the viewer's end; a developer's viewer tool and the tests use it.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform::system
{
// The socket file of the viewer; empty when there is no runtime folder.
std::filesystem::path viewerSocketPath();

// Sends one text; false when it was dropped (no viewer, viewer busy, text too long).
bool sendToViewer(int sequence, std::string_view text);

struct ViewerMessage
{
    std::string mappingName; // "TQDBG<n>"
    int sequence = 0;
    std::string text;
};

class ViewerSocket
{
public:
    // Binds the viewer's socket (an old socket file left behind is replaced).
    ViewerSocket();
    ~ViewerSocket();
    ViewerSocket(const ViewerSocket&) = delete;
    ViewerSocket& operator=(const ViewerSocket&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    // Waits up to timeoutMs for the next text.
    std::optional<ViewerMessage> receive(int timeoutMs);

private:
    int fd_ = -1;
    std::filesystem::path path_;
};
} // namespace platform::system
