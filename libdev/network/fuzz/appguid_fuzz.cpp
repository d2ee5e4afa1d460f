// "appguid.ini" as the network reads it at construction, from the current directory.

#include "network/impl/networkimpl.hpp"

#include "system/metafile.hpp"
#include "testsupport/fuzzsupport.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    static const bool once = [] {
        SysMetaFile::setUseMetaFile(false);
        return true;
    }();
    (void)once;
    fuzzsupport::writeInput("appguid.ini", pData, size);
    std::uint32_t rate = 1024;
    netReadRegistration(&rate);
    return 0;
}
