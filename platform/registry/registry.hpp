#pragma once
// The settings store that stands in for the Windows registry.
//
// Promises, in the words of the code that calls it:
// - Two hives, the current user and the local machine, each one readable text file
//   ("current_user.reg", "local_machine.reg") in the configuration folder:
//   $VELMORA2_CONFIG_DIR, else $XDG_CONFIG_HOME/velmora2, else ~/.config/velmora2.
// - Keys are paths with "\" as separator ("/" is taken as "\" too); key and value names
//   compare without regard to case and keep the case they were created with.
// - Values are typed: none, string, binary, 32-bit number, multi-string, with the Windows
//   type numbers.
// - open fails on a missing key; create opens or makes it (and its parents).
// - A query into a caller's buffer that is too small fails with moreData and gives the size
//   needed; a missing value fails with notFound. A null buffer asks for the size only.
// - Every write re-reads the hive under an exclusive file lock, applies the one change, writes
//   a temporary file and renames it into place, so two processes never lose each other's values.
//   Reads see what other processes wrote (the file is reloaded when it changed).
// - A hive file that cannot be parsed is kept aside under a new name, with a message on stderr,
//   and the program goes on with an empty hive.
// Thread-safe within a process.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace platform::registry
{

enum class Hive
{
    currentUser,
    localMachine
};

// Windows value type numbers.
enum class ValueType : std::uint32_t
{
    none = 0,
    string = 1,
    binary = 3,
    dword = 4,
    multiString = 7
};

// Windows result numbers.
enum class Result : long
{
    ok = 0,
    notFound = 2,
    invalidHandle = 6,
    moreData = 234,
    failure = 1
};

using KeyHandle = std::uint32_t; // 0 is never a valid handle

Result openKey(Hive hive, std::string_view path, KeyHandle* pHandle);
Result createKey(Hive hive, std::string_view path, KeyHandle* pHandle);
Result closeKey(KeyHandle handle);

// Reads a value. pType may be null. pData may be null to ask for the size.
// On entry *pSize is the buffer size; on success it is the size of the data; on moreData
// it is the size needed.
Result queryValue(KeyHandle handle, std::string_view name, ValueType* pType, std::uint8_t* pData,
                  std::uint32_t* pSize);
Result setValue(KeyHandle handle, std::string_view name, ValueType type, const std::uint8_t* pData,
                std::uint32_t size);
Result deleteValue(KeyHandle handle, std::string_view name);

// Names of the subkeys and values directly under a key, in their stored order.
Result subkeyNames(KeyHandle handle, std::vector<std::string>* pNames);
Result valueNames(KeyHandle handle, std::vector<std::string>* pNames);

// Convenience forms used by tests and tools.
bool setString(Hive hive, std::string_view path, std::string_view name, std::string_view text);
bool setDword(Hive hive, std::string_view path, std::string_view name, std::uint32_t value);
bool getString(Hive hive, std::string_view path, std::string_view name, std::string* pText);
bool getDword(Hive hive, std::string_view path, std::string_view name, std::uint32_t* pValue);

// The folder of the hive files and the file of one hive.
std::filesystem::path configFolder();
std::filesystem::path hiveFile(Hive hive);

// Forgets what was loaded (tests that change VELMORA2_CONFIG_DIR call it); open handles stay valid.
void reload();

} // namespace platform::registry
