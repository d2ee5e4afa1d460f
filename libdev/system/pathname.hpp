#pragma once
// A file or folder path of the game's data. "\" and "/" both separate (splitting rewrites every
// separator it cuts at as "\"); comparisons ignore case and the kind of separator. A path that
// starts with "\" or "/", or has ':' as its second character, is absolute. Existence tests find
// the file whatever the case of its letters (SysPathResolver); realPath gives the file to open.

#include "containers/string.hpp"
#include "containers/vector.hpp"
#include "persistence/persistence.hpp"

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string_view>

class SysPathNameImpl;

class SysPathName
{
public:
    using Components = ctl_vector<string>;

    SysPathName();
    SysPathName(const char* pathText);
    SysPathName(const string& pathText);
    SysPathName(std::string_view pathText);
    SysPathName(const SysPathName& other);
    SysPathName& operator=(const SysPathName& other);
    ~SysPathName();

    void setPathname(const string& pathText);
    void setPathname(const char* pathText);

    const string& pathname() const;
    const char* c_str() const;
    bool isSet() const;

    const Components& components() const;
    // The last component; empty for an empty path.
    string filename() const;
    // Rebuilds the text from the components, joined by "\"; a ".." drops the component before it
    // when that is neither ".." nor ".".
    void setComponents(const Components& components);
    void removeLastComponent();
    // An absolute other replaces this path; a relative one is appended after a "\".
    void combine(const SysPathName& other);

    bool isAbsolute() const;
    bool hasExtension() const;
    // The text after the first '.' of the last component.
    string extension() const;
    void setExtension(std::string_view extension);
    // The whole path when it names an existing folder, else all components but the last.
    SysPathName directory() const;

    bool exists() const;
    bool existsAsFile() const;
    bool existsAsDirectory() const;
    // The file system path of the file this path names, found whatever the case of its letters.
    std::filesystem::path realPath() const;

    // Persistent under "SysPathName": an "unset" byte in raw mode (1 when no path is set), then,
    // when set, the path text as a string.
    static const char* perClassName() { return "SysPathName"; }
    friend void perWrite(PerOstream& out, const SysPathName& path);
    friend void perRead(PerIstream& in, SysPathName& path);

    friend bool operator==(const SysPathName& a, const SysPathName& b);
    friend bool operator<(const SysPathName& a, const SysPathName& b);
    friend std::ostream& operator<<(std::ostream& out, const SysPathName& path);

private:
    std::unique_ptr<SysPathNameImpl> pImpl_;
};
