// NetString reading over a peer's message: texts are taken one after the other until one has no 0
// byte before the end; each read stays inside the message and writes back to the same bytes.

#include "network/string.hpp"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    std::vector<std::uint8_t> message(pData, pData + size); // exactly the message, so reads past it are seen
    std::size_t position = 0;
    NetString text("kept");
    while (position < message.size())
    {
        const std::size_t next = text.read(message.data(), message.size(), position);
        if (next == position)
        {
            if (std::string(text) != "kept" && position == 0)
                __builtin_trap(); // a failed read changed the text
            break;
        }
        if (next > message.size() || next != position + text.length() + 1)
            __builtin_trap();
        std::vector<std::uint8_t> again(text.length() + 1);
        if (text.write(again.data(), again.size(), 0) != again.size() ||
            std::memcmp(again.data(), message.data() + position, again.size()) != 0)
            __builtin_trap();
        position = next;
    }
    return 0;
}
