// The game GUI manager's start-up files: the load-step timings, the global variables and the
// texture groups.

#include "game/screens/core/guimanager.hpp"

#include "game/screens/core/impl/guimanagerimpl.hpp"

#include "base/tasks/progresstaskrepository.hpp"
#include "base/usererror.hpp"
#include "persistence/persistence.hpp"
#include "render/texturegroups.hpp"
#include "system/datafile.hpp"
#include "system/metafile.hpp"
#include "system/pathname.hpp"
#include "system/registry.hpp"
#include "utility/linetokeniser.hpp"

#include "platform/system/userfolders.hpp"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
const char* const progressDataPath = "PData/ProgressData.ppd";
const char* const variablesSection = "global variables";
const char* const variablesValue = "variables";
// The longest saved form of the variables read back (hexadecimal text, two digits a byte).
constexpr std::uint32_t variablesTextLimit = 1u << 20;

void warn(const std::string& text)
{
    BaseUserError& errors = BaseUserError::instance();
    errors.setErrorType(BaseUserError::WARNING);
    errors.stream() << text << std::endl;
}

// The cache's copy, else the game root's shipped one; empty when neither exists.
std::filesystem::path progressDataToRead()
{
    const std::filesystem::path cache = platform::system::cacheFolder();
    if (!cache.empty())
    {
        std::error_code error;
        if (const std::filesystem::path cached = cache / progressDataPath; std::filesystem::is_regular_file(cached, error))
            return cached;
    }
    const SysPathName shipped(progressDataPath);
    return shipped.existsAsFile() ? shipped.realPath() : std::filesystem::path();
}

std::string hexText(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * bytes.size());
    for (const char c : bytes)
    {
        const auto byte = static_cast<unsigned char>(c);
        text += digits[byte >> 4];
        text += digits[byte & 0xF];
    }
    return text;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// False when the text is no even run of hexadecimal digits.
bool bytesOfHexText(const std::string& text, std::string* pBytes)
{
    if (text.size() % 2 != 0)
        return false;
    pBytes->clear();
    pBytes->reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2)
    {
        const int high = hexDigit(text[i]);
        const int low = hexDigit(text[i + 1]);
        if (high < 0 || low < 0)
            return false;
        pBytes->push_back(static_cast<char>(high << 4 | low));
    }
    return true;
}

// The stored text of the variables, of any length up to the limit; empty when there is none.
std::string storedVariablesText()
{
    SysRegistry& registry = SysRegistry::instance();
    SysRegistry::KeyHandle handle = 0;
    if (registry.createKey(variablesSection, &handle, SysRegistry::CURRENT_USER) != SysRegistry::SUCCESS)
        return {};
    std::string text;
    // A buffer too small and a missing value both fail: the buffer grows to the limit.
    for (std::uint32_t capacity = 4096; capacity <= variablesTextLimit; capacity *= 16)
    {
        std::vector<char> buffer(capacity);
        std::uint32_t size = capacity;
        if (registry.queryValue(handle, variablesValue, SysRegistry::STRING, buffer.data(), &size) == SysRegistry::SUCCESS)
        {
            const std::size_t length = std::min<std::size_t>(size, capacity);
            text.assign(buffer.data(), std::find(buffer.data(), buffer.data() + length, '\0'));
            break;
        }
    }
    registry.closeKey(handle);
    return text;
}

// The holder read from its saved form; false when the form does not read whole.
bool readVariables(const std::string& bytes, SimVariableHolder& holder, std::string* pError)
{
    std::istringstream source(bytes, std::ios::binary);
    PerIstream in(source);
    in >> holder;
    if (in.failed())
    {
        *pError = in.errorText();
        return false;
    }
    return true;
}
} // namespace

void VLGuiManager::readProgressData()
{
    VLGuiManagerImpl& impl = *pImpl_;
    delete impl.progressData;
    impl.progressData = nullptr;
    if (const std::filesystem::path path = progressDataToRead(); !path.empty())
    {
        std::ifstream file(path, std::ios::binary);
        PerIstream in(file);
        BaseProgressTaskRepository* pRead = nullptr;
        in >> pRead;
        if (file.is_open() && !in.failed() && pRead)
            impl.progressData = pRead;
        else
        {
            delete pRead;
            warn(path.string() + ": the load-step timings cannot be read (" +
                 (file.is_open() ? in.errorText() : "cannot open the file") + "); the loading bars start afresh");
        }
    }
    if (!impl.progressData)
        impl.progressData = new BaseProgressTaskRepository();
}

void VLGuiManager::writeProgressData()
{
    const BaseProgressTaskRepository* pRepository = pImpl_->progressData;
    const std::filesystem::path cache = platform::system::cacheFolder();
    if (!pRepository || cache.empty())
        return;
    const std::filesystem::path path = cache / progressDataPath;
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    std::string reason;
    if (!perWriteFile(
            path.string(), [pRepository](PerOstream& out) { out << pRepository; }, &reason))
        warn(path.string() + ": the load-step timings cannot be written (" + reason + ")");
}

void VLGuiManager::saveGlobalVariables()
{
    log("Saving global variable status.\n");
    std::ostringstream target(std::ios::binary);
    {
        PerOstream out(target);
        out << pImpl_->globalVariables;
    }
    SysRegistry::instance().setStringValue(variablesSection, variablesValue, hexText(target.str()),
                                           SysRegistry::CURRENT_USER);
}

void VLGuiManager::loadGlobalVariables()
{
    const std::string text = storedVariablesText();
    if (text.empty())
        return;
    std::string bytes;
    std::string error = "not a hexadecimal text";
    // Read into a holder of its own first: a damaged form leaves the manager's as it was.
    if (bytesOfHexText(text, &bytes))
    {
        SimVariableHolder checked;
        if (readVariables(bytes, checked, &error) && readVariables(bytes, pImpl_->globalVariables, &error))
            return;
    }
    warn(std::string("The global variables of the settings (\"") + variablesSection + "\"/\"" + variablesValue +
         "\") cannot be read (" + error + "); they start empty");
}

void VLGuiManagerImpl::loadTextureGroups()
{
    const SysPathName path("Data/TextureGroups.dat");
    if (!SysMetaFile::useMetaFile() && !path.existsAsFile())
        return;
    const std::unique_ptr<std::istream> pIn = sysOpenDataFile(path);
    UtlLineTokeniser tokeniser(*pIn, path, UtlLineTokeniser::CONVERT_TO_LOWER_CASE);
    // A file that stops early keeps the groups read before; nothing is reported.
    textureGroups->read(tokeniser);
}
