// metapack: packs a data folder into an archive the game reads ("VL2.met").
//
//   metapack [-m mode] <data folder> <archive>
//
// Every file under the folder becomes an entry named by its path relative to the folder
// (hidden names, starting with '.', and the archive itself are left out). The scramble mode
// is the game's (1) unless -m says 0 (plain) or 2.

#include "tools/metapack/archivewriter.hpp"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    int mode = 1;
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "-m") == 0 && i + 1 < argc)
        {
            const std::string value = argv[++i];
            if (value != "0" && value != "1" && value != "2")
            {
                std::fprintf(stderr, "metapack: the scramble mode is 0, 1 or 2, not %s\n", value.c_str());
                return 2;
            }
            mode = value[0] - '0';
        }
        else
            arguments.emplace_back(argv[i]);
    }
    if (arguments.size() != 2)
    {
        std::fprintf(stderr, "usage: metapack [-m mode] <data folder> <archive>\n");
        return 2;
    }
    std::vector<MetaPackEntry> entries;
    std::string error;
    if (!metaPackCollect(arguments[0], arguments[1], &entries, &error) ||
        !metaPackWrite(arguments[1], entries, mode, &error))
    {
        std::fprintf(stderr, "metapack: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
