// Fuzz harness of the localised string library: the input read as "vl2strings.txt" by the string
// table the game makes, then texts fetched and resource strings made with arguments.

#include "base/usererror.hpp"
#include "gui/resourcestring.hpp"
#include "gui/stringtable.hpp"
#include "testsupport/fuzzsupport.hpp"

#include <cstdint>
#include <ostream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    fuzzsupport::workDir();
    // The warnings of bad lines are counted, not written to the user-error log.
    static std::ostream discard(nullptr);
    BaseUserError::instance().setStream(&discard);
    fuzzsupport::writeInput("vl2strings.txt", pData, size);
    GuiStringTable table(SysPathName("vl2strings.dll"));
    installGuiStringTable(&table);
    std::size_t sum = 0;
    for (std::uint32_t id : {0u, 1u, 2u, 7u, 1001u, 10562u, 65535u})
    {
        sum += table.string(id).size();
        sum += GuiResourceString(id, ctl_vector<string>{"a", "%1%", "\x1b" "1\x1b"}).text().size();
    }
    removeGuiStringTable();
    return sum == 123456789 ? 1 : 0;
}
