/*
 * Tries the port ranges in turn from a random start and keeps the first whose file it can lock.
 */
#include "testsupport/ports.hpp"

#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/file.h>
#include <system_error>
#include <unistd.h>

namespace testsupport
{
std::string reservePortBase()
{
    constexpr unsigned ranges = 399;
    const unsigned first = std::random_device()() % ranges;
    std::error_code error;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("vl2ports." + std::to_string(getuid()));
    std::filesystem::create_directories(folder, error);
    for (unsigned i = 0; i < ranges; ++i)
    {
        // Wraps round past the last range: with first 398, i = 0 gives 32736 and i = 1 gives
        // 20000.
        const std::string base = std::to_string(20000 + 32 * ((first + i) % ranges));
        // Close-on-exec keeps a program started later from inheriting the lock and holding it past
        // this process.
        const int file = open((folder / base).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (file < 0)
            break;
        // Held open: the lock goes with the process.
        if (flock(file, LOCK_EX | LOCK_NB) == 0)
            return base;
        close(file);
    }
    return std::to_string(20000 + 32 * first);
}
} // namespace testsupport
