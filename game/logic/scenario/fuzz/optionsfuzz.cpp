// Fuzz harness of the game options' table: the input is read as "data/Options.dat" is, then every
// option is read from a registry section holding a few values (some allowed, some not) and
// checked against it, its choices looked up and set. (Writing back is left out: each write
// reaches the disk.)

#include "game/logic/scenario/options.hpp"

#include "base/usererror.hpp"
#include "system/metafile.hpp"
#include "system/pathname.hpp"
#include "system/registry.hpp"
#include "testsupport/fuzzsupport.hpp"

#include <ostream>
#include <streambuf>
#include <string_view>

namespace
{
class NullBuffer : public std::streambuf
{
protected:
    int overflow(int c) override { return c; }
};

void prepare()
{
    fuzzsupport::workDir();
    fuzzsupport::copyDemoFolder("data");
    SysMetaFile::setUseMetaFile(false);
    static NullBuffer buffer;
    static std::ostream discard(&buffer);
    // The warnings of incomplete tables would fill the user-error log.
    BaseUserError::instance().setStream(&discard);
    SysRegistry& registry = SysRegistry::instance();
    registry.setIntegerValue("options", "screen width", 800, SysRegistry::CURRENT_USER);
    registry.setIntegerValue("options", "game speed (warp x 1000)", 99999, SysRegistry::CURRENT_USER);
    registry.setStringValue("options", "actor model set", "HIGH", SysRegistry::CURRENT_USER);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    static const bool ready = (prepare(), true);
    (void)ready;
    // An included file would be read from outside the input.
    if (std::string_view(reinterpret_cast<const char*>(pData), size).find("#include") != std::string_view::npos)
        return 0;
    VLLogOptions options(SysPathName(fuzzsupport::writeInput("Options.dat", pData, size)));
    for (int id = 0; id < VLLogOptions::N_OPTIONS; ++id)
    {
        std::int32_t value = 0;
        options.integerValue(id, value);
        string text;
        options.VLLogRegKeyManipulator::stringValue(id, text);
        const std::int32_t current = options.stringValue(id);
        options.defaultChoice(VLLogOptions::blockName(id));
        for (const auto& [choice, entry] : options.choices(id))
            if (entry.values().empty())
                __builtin_trap();
        // The next choice, wrapping round at the largest value a file may give.
        options.setChoice(id, static_cast<std::int32_t>(static_cast<std::uint32_t>(current) + 1u));
        options.setChoice(id, current);
    }
    return 0;
}
