/*
 * Keeps two trees of typed values in memory, each backed by a text file that other processes may
 * change too. The handle functions work under the store's mutex: a handle leads to a hive and a
 * lower-case path, reads first refresh the memory copy if the file's stamp differs, and changes go
 * through Store::modify. That takes a lock file, rereads the hive, applies a callback and replaces
 * the file by rename. Handles hold paths rather than pointers, so they outlive reloads. The string
 * and dword helpers at the end are built on the handle functions.
 */
#include "platform/registry/registry.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::registry
{
namespace
{

// The bytes are kept exactly as given to setValue, whatever the type says, so a string normally
// includes its terminating zero and a dword is four bytes, lowest first.
struct Value
{
    std::string name;
    ValueType type = ValueType::none;
    std::vector<std::uint8_t> data;
};

// Values stay in the order they were added. Names are unique without regard to ASCII case, which
// parseHive and setValue keep up by searching before they append.
struct Key
{
    std::string path; // as first created
    std::vector<Value> values;
};

// Identifies one state of a file on disk. Device and inode are included because a hive is replaced
// by rename, which brings in a different file even when size and time agree. A missing file leaves
// all fields at their defaults, so two missing states compare equal.
struct FileStamp
{
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modifiedNs = 0;

    bool operator==(const FileStamp&) const = default;
};

// The file path is remembered beside the stamp because the folder comes from the environment and
// can differ between two calls; a different path forces a load.
struct HiveData
{
    bool loaded = false;
    FileStamp stamp;
    std::filesystem::path file;
    std::map<std::string, Key> keys; // by lower-case path
};

// Holds no pointer into the hive, since a reload rebuilds the key map. The path is looked up again
// on each use and may by then be gone.
struct OpenKey
{
    Hive hive;
    std::string lowerPath;
};

// Folds ASCII letters only and keeps the length, so an offset into a lower-case path is also valid
// in the path as first spelled. subkeyNames depends on this.
std::string lower(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return result;
}

bool equalNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && lower(a) == lower(b);
}

// "a/b\\\\c\\" -> "a\\b\\c": one separator between non-empty components.
std::string normalisePath(std::string_view path)
{
    std::string result;
    std::string component;
    // Ends the current component. An empty one is dropped, which removes leading, trailing and
    // doubled separators; a path of separators alone becomes the empty root path.
    auto flush = [&]() {
        if (component.empty())
            return;
        if (!result.empty())
            result += '\\';
        result += component;
        component.clear();
    };
    for (char c : path)
    {
        if (c == '\\' || c == '/')
            flush();
        else
            component += c;
    }
    flush();
    return result;
}

// When stat fails for whatever reason, the result is the stamp of a missing file.
FileStamp stampOf(const std::filesystem::path& file)
{
    FileStamp stamp;
    struct stat info;
    if (::stat(file.c_str(), &info) == 0)
    {
        stamp.exists = true;
        stamp.device = info.st_dev;
        stamp.inode = info.st_ino;
        stamp.size = info.st_size;
        stamp.modifiedNs = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    }
    return stamp;
}

// ---- text form of a hive ----------------------------------------------------------------

void writeQuoted(std::ostream& out, std::string_view text)
{
    static const char hex[] = "0123456789abcdef";
    out << '"';
    for (unsigned char c : text)
    {
        // Quotes and backslashes are escaped so that Parser::quoted finds the true end, and
        // control characters so that a value stays on one line. Bytes from 0x80 up pass through
        // unchanged, which leaves UTF-8 text readable.
        if (c == '"' || c == '\\')
            out << '\\' << c;
        else if (c == '\n')
            out << "\\n";
        else if (c == '\t')
            out << "\\t";
        else if (c < 0x20 || c == 0x7f)
            out << "\\x" << hex[c >> 4] << hex[c & 15];
        else
            out << c;
    }
    out << '"';
}

void writeHex(std::ostream& out, const std::vector<std::uint8_t>& data)
{
    static const char hex[] = "0123456789abcdef";
    for (std::size_t i = 0; i < data.size(); ++i)
    {
        if (i)
            out << ',';
        out << hex[data[i] >> 4] << hex[data[i] & 15];
    }
}

// A string whose data is text plus one terminating zero, with no zero inside.
bool isPlainString(const std::vector<std::uint8_t>& data)
{
    // A lone zero byte counts as the empty string: the search range is then empty and find returns
    // its end, which is data.end() - 1.
    return !data.empty() && data.back() == 0 && std::find(data.begin(), data.end() - 1, 0) == data.end() - 1;
}

// A multi-string "a\0b\0\0" (or the empty list "\0") with no empty element.
bool splitMulti(const std::vector<std::uint8_t>& data, std::vector<std::string>* pItems)
{
    if (data.empty() || data.back() != 0)
        return false;
    // A single zero is the list's own terminator with no items before it.
    if (data.size() == 1)
        return true;
    if (data.size() < 2 || data[data.size() - 2] != 0)
        return false;
    std::string item;
    // Stops before the last byte, the list's terminator. For "a\0b\0\0" it visits four bytes and
    // yields a and b. An empty item is refused because the text form could not be read back:
    // parseValue rejects empty items.
    for (std::size_t i = 0; i + 1 < data.size(); ++i)
    {
        if (data[i] == 0)
        {
            if (item.empty())
                return false;
            pItems->push_back(item);
            item.clear();
        }
        else
            item += static_cast<char>(data[i]);
    }
    return true;
}

// Picks the readable form only when the bytes fit it exactly, so that parseValue rebuilds the same
// type and bytes. A string without its zero, a dword of three bytes or an irregular list falls
// through to the hex form that carries the type number.
void writeValue(std::ostream& out, const Value& value)
{
    writeQuoted(out, value.name);
    out << '=';
    std::vector<std::string> items;
    if (value.type == ValueType::string && isPlainString(value.data))
        writeQuoted(out, std::string_view(reinterpret_cast<const char*>(value.data.data()), value.data.size() - 1));
    else if (value.type == ValueType::dword && value.data.size() == 4)
    {
        // Puts the number together from its lowest byte up: 02 01 00 00 gives 258, written as
        // dword:00000102. The top byte is widened first, as shifting it as an int could reach the
        // sign bit.
        std::uint32_t number = value.data[0] | value.data[1] << 8 | value.data[2] << 16 |
                               static_cast<std::uint32_t>(value.data[3]) << 24;
        char text[16];
        std::snprintf(text, sizeof text, "%08x", number);
        out << "dword:" << text;
    }
    else if (value.type == ValueType::multiString && splitMulti(value.data, &items))
    {
        out << "multi:";
        for (std::size_t i = 0; i < items.size(); ++i)
        {
            if (i)
                out << ',';
            writeQuoted(out, items[i]);
        }
    }
    else if (value.type == ValueType::binary)
    {
        out << "hex:";
        writeHex(out, value.data);
    }
    else
    {
        // The type is written in decimal, matching the base 10 that parseValue uses to read it.
        out << "hex(" << static_cast<std::uint32_t>(value.type) << "):";
        writeHex(out, value.data);
    }
    out << '\n';
}

// The text is built from memory alone, so comments and layout that someone added to the file are
// lost at the next write. Map order puts a parent before its children and keeps the output stable.
// The root's own values appear under "[]".
std::string hiveText(const HiveData& hive, Hive which)
{
    std::ostringstream out;
    out << "; Velmora 2 settings, " << (which == Hive::currentUser ? "current user" : "local machine")
        << ". Written by the game; safe to edit while it is not running.\n";
    for (const auto& [lowerPath, key] : hive.keys)
    {
        out << "\n[" << key.path << "]\n";
        for (const Value& value : key.values)
            writeValue(out, value);
    }
    return out.str();
}

// A cursor over one line. pos_ never passes the end of line_, which keeps the substr call in
// takeWord from throwing. A failed take or takeWord leaves the cursor where it was; the longer
// readers may have moved it and filled part of their output. The line is only viewed, so it must
// outlive the parser.
class Parser
{
public:
    explicit Parser(std::string_view line) : line_(line) {}

    bool atEnd() const { return pos_ >= line_.size(); }
    bool take(char c)
    {
        if (pos_ < line_.size() && line_[pos_] == c)
        {
            ++pos_;
            return true;
        }
        return false;
    }
    bool takeWord(std::string_view word)
    {
        if (line_.substr(pos_, word.size()) == word)
        {
            pos_ += word.size();
            return true;
        }
        return false;
    }
    // Undoes writeQuoted and appends to *pText. False means there was no opening quote or the text
    // broke off before the closing one. An escaped character other than n, t or x stands for
    // itself, which covers the quote and the backslash.
    bool quoted(std::string* pText)
    {
        if (!take('"'))
            return false;
        while (pos_ < line_.size())
        {
            char c = line_[pos_++];
            if (c == '"')
                return true;
            if (c != '\\')
            {
                *pText += c;
                continue;
            }
            if (pos_ >= line_.size())
                return false;
            char e = line_[pos_++];
            if (e == 'n')
                *pText += '\n';
            else if (e == 't')
                *pText += '\t';
            else if (e == 'x')
            {
                int byte = 0;
                for (int i = 0; i < 2; ++i)
                {
                    // Exactly two digits are taken, so \x0ab reads as byte 10 followed by the
                    // letter b.
                    int digit = pos_ < line_.size() ? hexDigit(line_[pos_++]) : -1;
                    if (digit < 0)
                        return false;
                    byte = byte * 16 + digit;
                }
                *pText += static_cast<char>(byte);
            }
            else
                *pText += e;
        }
        return false;
    }
    // Reads pairs of digits parted by commas up to the end of the line: "0a,ff" gives 10 and 255.
    // Nothing at all is valid and means empty data, but a trailing comma fails because a pair must
    // follow it.
    bool hexBytes(std::vector<std::uint8_t>* pData)
    {
        if (atEnd())
            return true;
        do
        {
            int high = pos_ < line_.size() ? hexDigit(line_[pos_++]) : -1;
            int low = pos_ < line_.size() ? hexDigit(line_[pos_++]) : -1;
            if (high < 0 || low < 0)
                return false;
            pData->push_back(static_cast<std::uint8_t>(high * 16 + low));
        } while (take(','));
        return atEnd();
    }
    bool number(std::uint32_t* pValue, int base)
    {
        std::uint64_t value = 0;
        std::size_t start = pos_;
        while (pos_ < line_.size())
        {
            int digit = base == 16 ? hexDigit(line_[pos_]) : (line_[pos_] >= '0' && line_[pos_] <= '9' ? line_[pos_] - '0' : -1);
            if (digit < 0)
                break;
            value = value * base + digit;
            // Checked after every digit, so the 64-bit value cannot overflow however many digits
            // follow. In base 16, ffffffff passes and 100000000 is refused.
            if (value > 0xffffffffu)
                return false;
            ++pos_;
        }
        *pValue = static_cast<std::uint32_t>(value);
        // At least one digit is required. What follows the digits is left for the caller to check.
        return pos_ > start;
    }

private:
    static int hexDigit(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    std::string_view line_;
    std::size_t pos_ = 0;
};

// Reads one line of the form "name"=data, the reverse of writeValue. On failure *pValue may be
// partly filled and should be dropped, as parseHive does.
bool parseValue(std::string_view line, Value* pValue)
{
    Parser parser(line);
    if (!parser.quoted(&pValue->name) || !parser.take('='))
        return false;
    std::string text;
    // An unterminated quoted text also returns false here, but the cursor is then at the end of
    // the line, so none of the prefixes below match and the line is rejected.
    if (parser.quoted(&text))
    {
        pValue->type = ValueType::string;
        pValue->data.assign(text.begin(), text.end());
        pValue->data.push_back(0);
        return parser.atEnd();
    }
    if (parser.takeWord("dword:"))
    {
        std::uint32_t number = 0;
        if (!parser.number(&number, 16) || !parser.atEnd())
            return false;
        pValue->type = ValueType::dword;
        // Lowest byte first, the order writeValue, setDword and getDword use. Fewer than eight
        // digits are accepted: dword:1f gives 1f 00 00 00.
        pValue->data = {static_cast<std::uint8_t>(number), static_cast<std::uint8_t>(number >> 8),
                        static_cast<std::uint8_t>(number >> 16), static_cast<std::uint8_t>(number >> 24)};
        return true;
    }
    if (parser.takeWord("multi:"))
    {
        pValue->type = ValueType::multiString;
        if (!parser.atEnd())
        {
            do
            {
                std::string item;
                // An empty item would put a zero where the list's terminator is expected and so
                // end the list early. As an example, "a","b" becomes 61 00 62 00 00.
                if (!parser.quoted(&item) || item.empty())
                    return false;
                pValue->data.insert(pValue->data.end(), item.begin(), item.end());
                pValue->data.push_back(0);
            } while (parser.take(','));
            if (!parser.atEnd())
                return false;
        }
        pValue->data.push_back(0); // the list's own terminator
        return true;
    }
    if (parser.takeWord("hex:"))
    {
        pValue->type = ValueType::binary;
        return parser.hexBytes(&pValue->data);
    }
    if (parser.takeWord("hex("))
    {
        std::uint32_t type = 0;
        if (!parser.number(&type, 10) || !parser.take(')') || !parser.take(':'))
            return false;
        pValue->type = static_cast<ValueType>(type);
        return parser.hexBytes(&pValue->data);
    }
    return false;
}

// Parses a hive file's text; on failure *pError tells the line and what was wrong.
bool parseHive(const std::string& text, std::map<std::string, Key>* pKeys, std::string* pError)
{
    std::istringstream in(text);
    std::string line;
    Key* pCurrent = nullptr;
    int lineNumber = 0;
    while (std::getline(in, line))
    {
        ++lineNumber;
        // Lines ending in CR LF are accepted, so a file saved by an editor with such line ends
        // still parses.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == ';')
            continue;
        std::string_view content(line);
        content.remove_prefix(first);
        if (content.front() == '[')
        {
            if (content.back() != ']')
            {
                *pError = "line " + std::to_string(lineNumber) + ": a key line must end with ']'";
                return false;
            }
            std::string path = normalisePath(content.substr(1, content.size() - 2));
            // A key line that repeats an earlier path, in whatever case, continues that key and
            // keeps the first spelling. The entry's address stays valid as more keys are inserted,
            // since std::map does not move its nodes, so pCurrent can point at it.
            Key& key = (*pKeys)[lower(path)];
            if (key.path.empty())
                key.path = path;
            pCurrent = &key;
            continue;
        }
        Value value;
        if (!pCurrent || !parseValue(content, &value))
        {
            *pError = "line " + std::to_string(lineNumber) + ": " +
                      (pCurrent ? "not a value: " + std::string(content) : "a value outside any [key]");
            return false;
        }
        // When a name occurs twice in a key the later line wins, taking the earlier one's place in
        // the order along with its own spelling of the name.
        auto found = std::find_if(pCurrent->values.begin(), pCurrent->values.end(),
                                  [&](const Value& v) { return equalNoCase(v.name, value.name); });
        if (found != pCurrent->values.end())
            *found = std::move(value);
        else
            pCurrent->values.push_back(std::move(value));
    }
    return true;
}

// ---- the store ----------------------------------------------------------------------------

class Store
{
public:
    static Store& instance()
    {
        // Never destroyed: other static objects may read settings while the process exits.
        static Store* pStore = new Store;
        return *pStore;
    }

    // The exported handle functions hold this for their whole run. The methods below do not take
    // it themselves, so their callers must. It guards against threads of this process; the lock
    // file in modify is for other processes.
    std::recursive_mutex mutex;
    HiveData hives[2];
    std::map<KeyHandle, OpenKey> handles;
    // Starts at 1 because openKey and createKey store 0 in the caller's handle when they fail.
    KeyHandle nextHandle = 1;

    HiveData& hive(Hive which) { return hives[which == Hive::currentUser ? 0 : 1]; }

    // Brings the in-memory copy up to date with the file.
    void refresh(Hive which)
    {
        HiveData& data = hive(which);
        std::filesystem::path file = hiveFile(which);
        // Taken before the file is read. If another process replaces the file in between, the
        // stored stamp is the old one and the next refresh loads again.
        FileStamp stamp = stampOf(file);
        if (data.loaded && data.file == file && stamp == data.stamp)
            return;
        loadFrom(which, file, stamp, /*locked*/ false);
    }

    // Applies one change to the freshest copy of the hive and writes it back.
    template <typename Change>
    bool modify(Hive which, Change change)
    {
        // The callback gets the hive and returns whether it changed anything; false skips the
        // write and counts as success. The result is false when the lock file cannot be opened or
        // the write fails, and in the first case the callback has not run.
        std::filesystem::path file = hiveFile(which);
        std::error_code error;
        std::filesystem::create_directories(file.parent_path(), error);
        // The lock sits on a separate file because writeOut replaces the hive by rename. A lock on
        // the hive itself would stay with the old inode, and a process opening the new file would
        // not be held up by it.
        int lockFd = ::open((file.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (lockFd < 0)
            return false;
        // A signal can interrupt the wait, so it is started again.
        while (::flock(lockFd, LOCK_EX) != 0 && errno == EINTR)
        {
        }
        // Rereads even when the stamp matches, so the change is applied to what is on disk now and
        // another process's earlier write is not overwritten with old data.
        loadFrom(which, file, stampOf(file), /*locked*/ true);
        HiveData& data = hive(which);
        bool changed = change(data);
        bool ok = true;
        if (changed)
            ok = writeOut(which, data);
        // Stamps the file after our own write, so the next refresh does not reload it. This comes
        // before the unlock: a later writer's change then shows up as a different stamp.
        data.stamp = stampOf(file);
        ::flock(lockFd, LOCK_UN);
        ::close(lockFd);
        return ok;
    }

private:
    // Replaces the memory copy with the file's content. A missing or unreadable-as-text hive
    // leaves no keys. The caller says through locked whether it already holds the lock file, which
    // decides what happens to a file that does not parse.
    void loadFrom(Hive which, const std::filesystem::path& file, const FileStamp& stamp, bool locked)
    {
        HiveData& data = hive(which);
        data.loaded = true;
        data.file = file;
        data.stamp = stamp;
        data.keys.clear();
        if (!stamp.exists)
            return;
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        std::string error;
        // Parsed into a separate map, so a failure halfway through leaves no partial keys in the
        // hive.
        std::map<std::string, Key> keys;
        if (parseHive(text.str(), &keys, &error))
        {
            data.keys = std::move(keys);
            return;
        }
        // modify calls back into this method with locked set, which reads the file again and sets
        // it aside only if it still fails. That flag also ends the recursion after one round.
        if (!locked)
        {
            // Set the file aside under the lock, unless another process mended it meanwhile.
            modify(which, [](HiveData&) { return false; });
            return;
        }
        setAside(file, error);
        // The earlier stamp describes the file before it was moved; the new one lets the next
        // refresh see the present state as current.
        data.stamp = stampOf(file);
    }

    static void setAside(const std::filesystem::path& file, const std::string& error)
    {
        char stamp[32];
        std::time_t now = std::time(nullptr);
        struct tm local;
        localtime_r(&now, &local);
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
        // Time and process id go into the name so that an earlier file set aside is not normally
        // replaced.
        std::filesystem::path aside = file.string() + ".corrupt-" + stamp + "-" + std::to_string(::getpid());
        std::error_code renameError;
        std::filesystem::rename(file, aside, renameError);
        std::fprintf(stderr,
                     "velmora2: the settings file %s could not be read (%s); it was kept as %s and empty "
                     "settings are used instead\n",
                     file.c_str(), error.c_str(), aside.c_str());
    }

    // Writes the full text to a temporary file and renames it over the hive, so a reader sees
    // either the old file or the new one, not a half-written one. On failure the temporary file is
    // removed and the hive on disk is untouched.
    static bool writeOut(Hive which, const HiveData& data)
    {
        std::string text = hiveText(data, which);
        // Beside the hive, because rename works only within one file system.
        std::filesystem::path temporary = data.file.string() + ".tmp." + std::to_string(::getpid());
        int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        std::size_t written = 0;
        while (written < text.size())
        {
            // write may take fewer bytes than it was offered, so the loop goes on from where it
            // stopped.
            ssize_t n = ::write(fd, text.data() + written, text.size() - written);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
            {
                ::close(fd);
                ::unlink(temporary.c_str());
                return false;
            }
            written += static_cast<std::size_t>(n);
        }
        ::close(fd);
        if (::rename(temporary.c_str(), data.file.c_str()) != 0)
        {
            ::unlink(temporary.c_str());
            return false;
        }
        return true;
    }
};

// Expects a path already put through normalisePath and lower. The pointer is valid only until the
// next load of the hive, which rebuilds the map, so look it up after refresh or inside a modify
// callback.
Key* findKey(HiveData& data, const std::string& lowerPath)
{
    auto found = data.keys.find(lowerPath);
    return found == data.keys.end() ? nullptr : &found->second;
}

// The pointer is into a vector: appending or erasing a value can invalidate it.
Value* findValue(Key& key, std::string_view name)
{
    auto found = std::find_if(key.values.begin(), key.values.end(),
                              [&](const Value& v) { return equalNoCase(v.name, name); });
    return found == key.values.end() ? nullptr : &*found;
}

KeyHandle newHandle(Store& store, Hive hive, const std::string& lowerPath)
{
    KeyHandle handle = store.nextHandle++;
    // Skips 0 when the counter wraps, since 0 stands for no handle.
    if (store.nextHandle == 0)
        store.nextHandle = 1;
    store.handles[handle] = OpenKey{hive, lowerPath};
    return handle;
}

const OpenKey* handleOf(Store& store, KeyHandle handle)
{
    auto found = store.handles.find(handle);
    return found == store.handles.end() ? nullptr : &found->second;
}

} // namespace

// The first variable that is set and not empty decides. The environment is read on each call, so a
// change takes effect at the next access, where refresh notices the different path.
std::filesystem::path configFolder()
{
    if (const char* dir = std::getenv("VELMORA2_CONFIG_DIR"); dir && *dir)
        return dir;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "velmora2";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : "/tmp") / ".config" / "velmora2";
}

std::filesystem::path hiveFile(Hive hive)
{
    return configFolder() / (hive == Hive::currentUser ? "current_user.reg" : "local_machine.reg");
}

// Only marks the hives as stale; the next refresh does the loading. Open handles remain usable
// because they hold paths.
void reload()
{
    Store& store = Store::instance();
    std::lock_guard lock(store.mutex);
    for (HiveData& data : store.hives)
        data.loaded = false;
}

Result openKey(Hive hive, std::string_view path, KeyHandle* pHandle)
{
    Store& store = Store::instance();
    std::lock_guard lock(store.mutex);
    *pHandle = 0;
    store.refresh(hive);
    std::string lowerPath = lower(normalisePath(path));
    // The root, an empty path, opens even when the hive has no entry for it. Other keys need one.
    if (!lowerPath.empty() && !findKey(store.hive(hive), lowerPath))
        return Result::notFound;
    *pHandle = newHandle(store, hive, lowerPath);
    return Result::ok;
}

Result createKey(Hive hive, std::string_view path, KeyHandle* pHandle)
{
    Store& store = Store::instance();
    std::lock_guard lock(store.mutex);
    *pHandle = 0;
    std::string normal = normalisePath(path);
    std::string lowerPath = lower(normal);
    store.refresh(hive);
    // A key that exists needs no lock and no write. Otherwise modify looks again in the fresh
    // copy, where another process may have created it meanwhile; then nothing is changed and the
    // call still succeeds.
    if (!lowerPath.empty() && !findKey(store.hive(hive), lowerPath))
    {
        bool ok = store.modify(hive, [&](HiveData& data) {
            bool changed = false;
            // Parents first, each keeping the case it already has.
            for (std::size_t end = 0; end != std::string::npos;)
            {
                // Each round takes a longer prefix: for "A\B\C" these are "A", "A\B" and, once
                // find returns npos, the whole path. Parents get entries because subkeyNames lists
                // only keys that have one.
                end = normal.find('\\', end + 1);
                std::string prefix = normal.substr(0, end);
                Key& key = data.keys[lower(prefix)];
                // An empty path marks an entry the line above has just made, as a prefix here is
                // not empty.
                if (key.path.empty())
                {
                    key.path = prefix;
                    changed = true;
                }
            }
            return changed;
        });
        if (!ok)
            return Result::failure;
    }
    *pHandle = newHandle(store, hive, lowerPath);
    return Result::ok;
}

Result closeKey(KeyHandle handle)
{
    Store& store = Store::instance();
    std::lock_guard lock(store.mutex);
    return store.handles.erase(handle) ? Result::ok : Result::invalidHandle;
}

// Works in two steps: a null pData asks for the size, a second call fetches the bytes. For a
// string "ab" the size is 3; a buffer of 2 gives moreData with *pSize set to 3 and nothing copied.
// The type is delivered in each of these cases.
Result queryValue(KeyHandle handle, std::string_view name, ValueType* pType, std::uint8_t* pData,
                  std::uint32_t* pSize)
{
    Store& store = Store::instance();
    std::lock_guard lock(store.mutex);
    const OpenKey* pOpen = handleOf(store, handle);
    if (!pOpen)
        return Result::invalidHandle;
    store.refresh(pOpen->hive);
    Key* pKey = findKey(store.hive(pOpen->hive), pOpen->lowerPath);
    Value* pValue = pKey ? findValue(*pKey, name) : nullptr;
    if (!pValue)
        return Result::notFound;
    if (pType)
        *pType = pValue->type;
    // Without a size there is no telling how much pData can hold, so only a test for existence or
    // type is possible.
    if (!pSize)
        return pData ? Result::failure : Result::ok;
    const auto size = static_cast<std::uint32_t>(pValue->data.size());
    if (!pData)
    {
        *pSize = size;
        return Result::ok;
    }
    if (*pSize < size)
    {
        *pSize = size;
        return Result::moreData;
    }
    std::copy(pValue->data.begin(), pValue->data.end(), pData);
    *pSize = size;
    return Result::ok;
}

// Adds the value or replaces its type and bytes; an existing one keeps its spelling and its place.
// A null pData is accepted with size 0 and stores empty data.
Result setValue(KeyHandle handle, std::string_view name, ValueType type, const std::uint8_t* pData,
                std::uint32_t size)
{
    Store& store = Store::instance();
    std::lock_guard lock(store.mutex);
    const OpenKey* pOpen = handleOf(store, handle);
    if (!pOpen)
        return Result::invalidHandle;
    if (size && !pData)
        return Result::failure;
    OpenKey open = *pOpen;
    bool present = true;
    bool ok = store.modify(open.hive, [&](HiveData& data) {
        // The root can be open without having an entry, so it gets one at its first value. For
        // other keys a missing entry means the key is gone, and it is not created again.
        Key* pKey = open.lowerPath.empty() ? &data.keys[""] : findKey(data, open.lowerPath);
        if (!pKey)
        {
            present = false; // removed by another process since it was opened
            return false;
        }
        Value* pValue = findValue(*pKey, name);
        if (!pValue)
        {
            pKey->values.push_back(Value{std::string(name), type, {}});
            pValue = &pKey->values.back();
        }
        pValue->type = type;
        pValue->data.assign(pData, pData + size);
        return true;
    });
    if (!present)
        return Result::notFound;
    return ok ? Result::ok : Result::failure;
}

// Matches the name without regard to case. If the value is absent the callback returns false and
// the file is not rewritten.
Result deleteValue(KeyHandle handle, std::string_view name)
{
    Store& store = Store::instance();
    std::lock_guard lock(store.mutex);
    const OpenKey* pOpen = handleOf(store, handle);
    if (!pOpen)
        return Result::invalidHandle;
    OpenKey open = *pOpen;
    bool found = false;
    bool ok = store.modify(open.hive, [&](HiveData& data) {
        Key* pKey = findKey(data, open.lowerPath);
        if (!pKey)
            return false;
        auto before = pKey->values.size();
        std::erase_if(pKey->values, [&](const Value& v) { return equalNoCase(v.name, name); });
        found = pKey->values.size() != before;
        return found;
    });
    if (!found)
        return Result::notFound;
    return ok ? Result::ok : Result::failure;
}

Result subkeyNames(KeyHandle handle, std::vector<std::string>* pNames)
{
    Store& store = Store::instance();
    std::lock_guard lock(store.mutex);
    const OpenKey* pOpen = handleOf(store, handle);
    if (!pOpen)
        return Result::invalidHandle;
    store.refresh(pOpen->hive);
    pNames->clear();
    // The separator is part of the prefix, so that "software" does not match "softwarex". The root
    // has an empty prefix, which fits every path.
    std::string prefix = pOpen->lowerPath.empty() ? "" : pOpen->lowerPath + "\\";
    for (const auto& [lowerPath, key] : store.hive(pOpen->hive).keys)
    {
        if (lowerPath.size() <= prefix.size() || lowerPath.compare(0, prefix.size(), prefix) != 0)
            continue;
        // Only direct children: under "software", the path "software\fuzz" is taken and
        // "software\fuzz\x" is not, having a further separator. The name is cut from key.path to
        // return its stored case.
        if (lowerPath.find('\\', prefix.size()) == std::string::npos)
            pNames->push_back(key.path.substr(prefix.size()));
    }
    return Result::ok;
}

// Names come in stored order. A root without an entry opens, yet gives notFound and an empty list
// here.
Result valueNames(KeyHandle handle, std::vector<std::string>* pNames)
{
    Store& store = Store::instance();
    std::lock_guard lock(store.mutex);
    const OpenKey* pOpen = handleOf(store, handle);
    if (!pOpen)
        return Result::invalidHandle;
    store.refresh(pOpen->hive);
    pNames->clear();
    Key* pKey = findKey(store.hive(pOpen->hive), pOpen->lowerPath);
    if (!pKey)
        return Result::notFound;
    for (const Value& value : pKey->values)
        pNames->push_back(value.name);
    return Result::ok;
}

bool setString(Hive hive, std::string_view path, std::string_view name, std::string_view text)
{
    KeyHandle handle = 0;
    if (createKey(hive, path, &handle) != Result::ok)
        return false;
    // The terminating zero is stored with the text, as isPlainString needs it to write the quoted
    // form.
    std::vector<std::uint8_t> data(text.begin(), text.end());
    data.push_back(0);
    bool ok = setValue(handle, name, ValueType::string, data.data(), static_cast<std::uint32_t>(data.size())) ==
              Result::ok;
    closeKey(handle);
    return ok;
}

bool setDword(Hive hive, std::string_view path, std::string_view name, std::uint32_t value)
{
    KeyHandle handle = 0;
    if (createKey(hive, path, &handle) != Result::ok)
        return false;
    const std::uint8_t data[4] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                                  static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
    bool ok = setValue(handle, name, ValueType::dword, data, 4) == Result::ok;
    closeKey(handle);
    return ok;
}

bool getString(Hive hive, std::string_view path, std::string_view name, std::string* pText)
{
    KeyHandle handle = 0;
    if (openKey(hive, path, &handle) != Result::ok)
        return false;
    std::uint32_t size = 0;
    ValueType type;
    bool ok = queryValue(handle, name, &type, nullptr, &size) == Result::ok;
    // The mutex is free between the two queries. If the value grew meanwhile, the second gives
    // moreData and the call fails; if it shrank, the rest of the buffer is still zero.
    std::vector<std::uint8_t> data(size);
    ok = ok && queryValue(handle, name, &type, data.data(), &size) == Result::ok;
    closeKey(handle);
    if (!ok)
        return false;
    // Stops at the first zero, or takes all bytes if there is none. *pText is left alone when the
    // call fails.
    auto end = std::find(data.begin(), data.end(), 0);
    pText->assign(data.begin(), end);
    return true;
}

bool getDword(Hive hive, std::string_view path, std::string_view name, std::uint32_t* pValue)
{
    KeyHandle handle = 0;
    if (openKey(hive, path, &handle) != Result::ok)
        return false;
    std::uint8_t data[4] = {};
    std::uint32_t size = 4;
    // Longer data fails with moreData and shorter data is caught by the size test, so *pValue is
    // set only from exactly four bytes.
    bool ok = queryValue(handle, name, nullptr, data, &size) == Result::ok && size == 4;
    closeKey(handle);
    if (ok)
        *pValue = data[0] | data[1] << 8 | data[2] << 16 | static_cast<std::uint32_t>(data[3]) << 24;
    return ok;
}

} // namespace platform::registry
