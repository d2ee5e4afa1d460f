// The web launcher: opens the address given on its command line (the game's site when none is
// given) with the desktop's opener, and reports a failure in a message box.

#include "platform/system/addressopener.hpp"
#include "platform/window/window.hpp"

#include <cstddef>
#include <string>

namespace
{
const char* const defaultAddress = "https://velmora2.example/";
// The longest address the launcher takes; a longer one is refused.
constexpr std::size_t maxAddressLength = 259;

// The words after the program's name, one blank between each, without the blanks and tabs before the first.
std::string commandLineAddress(int argc, char** argv)
{
    std::string line;
    for (int i = 1; i < argc; ++i)
    {
        if (i > 1)
            line += ' ';
        line += argv[i];
    }
    const std::size_t first = line.find_first_not_of(" \t");
    return first == std::string::npos ? std::string() : line.substr(first);
}

void reportFailure(const std::string& address)
{
    const std::string text = "Failed to 'open' " + address.substr(0, maxAddressLength) +
                             "\n\nPlease check the command line arguments.\n";
    const bool shown = platform::window::initialise();
    platform::window::messageBox("Failed", text);
    if (shown)
        platform::window::shutdown();
}
} // namespace

int main(int argc, char** argv)
{
    std::string address = commandLineAddress(argc, argv);
    if (address.empty())
        address = defaultAddress;
    if (address.size() <= maxAddressLength && platform::system::openAddress(address))
        return 0;
    reportFailure(address);
    return 1;
}
