/*
 * Holds a path as text plus a list of its components and keeps the two in step. Setting the text
 * splits it at once, editing by components joins them back into text, and appending another path
 * marks the list as stale until components are next asked for. Comparison and storage work on the
 * text alone. A path also carries a set flag, so an unset path and an empty one differ. Existence
 * tests and the real path hand the text to SysPathResolver and keep nothing of the answer.
 */
#include "system/pathname.hpp"

#include "system/pathresolver.hpp"

#include <ostream>
#include <sys/stat.h>

namespace
{
// Letters in lower case and "/" as "\\": the order of path names.
struct FoldTable
{
    // Indexed by unsigned char, so bytes above 127 have their own entries and map to themselves.
    unsigned char folded[256];
    FoldTable()
    {
        for (int c = 0; c < 256; ++c)
            folded[c] = static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : (c == '/' ? '\\' : c));
    }
};

// Returns -1, 0 or 1. Folded bytes are compared up to the shorter length, then the shorter text
// comes first: "Data/x" equals "data\X", and "data" comes before "data\x". A separator folds to
// 92, below the lower-case letters from 97 on, so "a\b" sorts before "ab".
int compareFolded(std::string_view a, std::string_view b)
{
    static const FoldTable table;
    const std::size_t n = std::min(a.size(), b.size());
    const auto* pa = reinterpret_cast<const unsigned char*>(a.data());
    const auto* pb = reinterpret_cast<const unsigned char*>(b.data());
    for (std::size_t i = 0; i < n; ++i)
    {
        if (pa[i] == pb[i])
            continue;
        const unsigned char ca = table.folded[pa[i]];
        const unsigned char cb = table.folded[pb[i]];
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool isSeparator(char c)
{
    return c == '\\' || c == '/';
}
} // namespace

class SysPathNameImpl
{
public:
    string text_;
    SysPathName::Components components_;
    // True once a text was given, even an empty one.
    bool set_ = false;
    // False while text_ has changed since components_ was built; text_ then holds the path and the
    // list is stale.
    bool componentsValid_ = false;

    void setText(std::string_view text)
    {
        text_ = text;
        set_ = true;
        split();
    }

    // Cuts the text at every separator (rewriting it as "\"); a drive or a leading separator stays
    // inside the first component.
    void split()
    {
        components_.clear();
        const std::size_t length = text_.size();
        const bool rooted =
            (length > 0 && isSeparator(text_[0])) || (length > 1 && text_[1] == ':');
        std::size_t start = 0;
        // Starting at 2 keeps the root in the first component: "\a\b" is cut at index 2 into "\a"
        // and "b", and "C:\x" into "C:" and "x". A leading "/" is never a cut, so it stays as
        // written.
        std::size_t searchFrom = rooted ? 2 : 0;
        while (true)
        {
            std::size_t cut = string::npos;
            for (std::size_t i = searchFrom; i < length; ++i)
                if (isSeparator(text_[i]))
                {
                    cut = i;
                    break;
                }
            if (cut == string::npos)
            {
                // A separator at the very end leaves start equal to length, so "a\" gives just
                // "a". A doubled one further in, as in "a\\b", gives an empty component between
                // the two.
                if (start < length)
                    components_.emplace_back(text_.view().substr(start));
                break;
            }
            components_.emplace_back(text_.view().substr(start, cut - start));
            text_[cut] = '\\';
            start = cut + 1;
            searchFrom = start;
        }
        componentsValid_ = true;
    }

    // Splitting can also turn "/" in text_ into "\", so this call may change what pathname()
    // shows. The reference is to the live list and follows later changes of the path.
    const SysPathName::Components& components()
    {
        if (!componentsValid_)
            split();
        return components_;
    }

    // Joins the first n components; n must not exceed their count. The count lets directory()
    // leave off the last one without copying the list.
    static string joined(const SysPathName::Components& components, std::size_t n)
    {
        string text;
        for (std::size_t i = 0; i < n; ++i)
        {
            if (i > 0)
                text += '\\';
            text += components[i];
        }
        return text;
    }

    void setComponents(const SysPathName::Components& components)
    {
        // Built apart from components_, so a caller may pass this path's own list. {"a", "b",
        // "..", "c"} drops "b" at the ".." and ends as "a\c"; a ".." with nothing before it is
        // kept.
        SysPathName::Components kept;
        for (const string& part : components)
        {
            if (part == ".." && !kept.empty() && kept.back() != ".." && kept.back() != ".")
                kept.pop_back();
            else
                kept.push_back(part);
        }
        text_ = joined(kept, kept.size());
        set_ = true;
        components_ = std::move(kept);
        componentsValid_ = true;
    }

    // The file system's view of the path: 0 missing, 1 file, 2 folder.
    int kind() const
    {
        // The resolver turns an empty text into ".", which would count as an existing folder.
        if (text_.empty())
            return 0;
        struct stat info;
        if (::stat(SysPathResolver::instance().resolve(text_.view()).c_str(), &info) != 0)
            return 0;
        // stat follows links, so a link counts as what it leads to; whatever is no folder counts
        // as a file.
        return S_ISDIR(info.st_mode) ? 2 : 1;
    }
};

SysPathName::SysPathName()
    : pImpl_(std::make_unique<SysPathNameImpl>())
{
}

SysPathName::SysPathName(const char* pathText)
    : SysPathName()
{
    // A null pointer gives an empty path that is set, unlike the default constructor's unset one.
    pImpl_->setText(pathText ? std::string_view(pathText) : std::string_view());
}

SysPathName::SysPathName(const string& pathText)
    : SysPathName()
{
    pImpl_->setText(pathText.view());
}

SysPathName::SysPathName(std::string_view pathText)
    : SysPathName()
{
    pImpl_->setText(pathText);
}

// Copies the whole state, so the two paths share nothing. Declaring it also rules out an implicit
// move: moving from a path copies it, and pImpl_ stays non-null.
SysPathName::SysPathName(const SysPathName& other)
    : pImpl_(std::make_unique<SysPathNameImpl>(*other.pImpl_))
{
}

SysPathName& SysPathName::operator=(const SysPathName& other)
{
    if (this != &other)
        *pImpl_ = *other.pImpl_;
    return *this;
}

// Defined here because unique_ptr needs the complete SysPathNameImpl to delete it, and the header
// only declares that class.
SysPathName::~SysPathName() = default;

void SysPathName::setPathname(const string& pathText)
{
    pImpl_->setText(pathText.view());
}

void SysPathName::setPathname(const char* pathText)
{
    pImpl_->setText(pathText ? std::string_view(pathText) : std::string_view());
}

const string& SysPathName::pathname() const
{
    return pImpl_->text_;
}

const char* SysPathName::c_str() const
{
    return pImpl_->text_.c_str();
}

bool SysPathName::isSet() const
{
    return pImpl_->set_;
}

const SysPathName::Components& SysPathName::components() const
{
    return pImpl_->components();
}

string SysPathName::filename() const
{
    const Components& parts = components();
    return parts.empty() ? string() : parts.back();
}

void SysPathName::setComponents(const Components& components)
{
    pImpl_->setComponents(components);
}

// Leaves set_ alone, so an unset path stays unset. Removing a single component leaves an empty
// text.
void SysPathName::removeLastComponent()
{
    Components parts = components();
    if (!parts.empty())
        parts.pop_back();
    pImpl_->text_ = SysPathNameImpl::joined(parts, parts.size());
    pImpl_->components_ = std::move(parts);
    pImpl_->componentsValid_ = true;
}

void SysPathName::combine(const SysPathName& other)
{
    if (other.isAbsolute())
    {
        *this = other;
        return;
    }
    string& text = pImpl_->text_;
    // An empty path gets no separator, else the relative text would turn absolute.
    if (!text.empty() && !isSeparator(text.back()))
        text += '\\';
    text += other.pathname();
    pImpl_->set_ = true;
    // "data" combined with "maps/a" reads "data\maps/a" until the next components() call splits it
    // into "data\maps\a".
    pImpl_->componentsValid_ = false;
}

bool SysPathName::isAbsolute() const
{
    const string& text = pImpl_->text_;
    return (!text.empty() && isSeparator(text[0])) || (text.size() > 1 && text[1] == ':');
}

bool SysPathName::hasExtension() const
{
    return filename().find('.') != string::npos;
}

// "save.tar.gz" gives "tar.gz". A name without '.' and one that ends in its only '.' both give an
// empty string; hasExtension() tells them apart.
string SysPathName::extension() const
{
    const string last = filename();
    const std::size_t dot = last.find('.');
    return dot == string::npos ? string() : string(last.view().substr(dot + 1));
}

// The new extension comes without its dot: "dir\a.b.c" with "txt" becomes "dir\a.txt". An empty
// one only removes the old extension.
void SysPathName::setExtension(std::string_view extension)
{
    Components parts = components();
    if (parts.empty())
    {
        if (extension.empty())
            return;
        // An empty path gets an empty name to carry the extension, so "txt" gives ".txt".
        parts.emplace_back();
    }
    string& last = parts.back();
    const std::size_t dot = last.find('.');
    if (dot != string::npos)
        last.erase(dot);
    if (!extension.empty())
    {
        last += '.';
        last += extension;
    }
    pImpl_->text_ = SysPathNameImpl::joined(parts, parts.size());
    pImpl_->set_ = true;
    pImpl_->components_ = std::move(parts);
    pImpl_->componentsValid_ = true;
}

// The file system is asked first, so the same text can give another result once a folder of that
// name is made. A single component that is no folder gives an empty but set path.
SysPathName SysPathName::directory() const
{
    if (existsAsDirectory())
        return *this;
    const Components& parts = components();
    return SysPathName(SysPathNameImpl::joined(parts, parts.empty() ? 0 : parts.size() - 1));
}

bool SysPathName::exists() const
{
    return pImpl_->kind() != 0;
}

bool SysPathName::existsAsFile() const
{
    return pImpl_->kind() == 1;
}

bool SysPathName::existsAsDirectory() const
{
    return pImpl_->kind() == 2;
}

// An empty path gives ".", although exists() is false for it.
std::filesystem::path SysPathName::realPath() const
{
    return SysPathResolver::instance().resolve(pImpl_->text_.view());
}

// Raw mode covers just the flag, and perRead must switch it at the same points. A set but empty
// path writes its flag and an empty string, so it is still set when read back.
void perWrite(PerOstream& out, const SysPathName& path)
{
    Persistence& persistence = Persistence::instance();
    const bool unset = !path.isSet();
    persistence.setRawMode(out, true);
    out << unset;
    persistence.setRawMode(out, false);
    if (!unset)
        out << path.pathname();
}

void perRead(PerIstream& in, SysPathName& path)
{
    Persistence& persistence = Persistence::instance();
    bool unset = true;
    persistence.setRawMode(in, true);
    in >> unset;
    persistence.setRawMode(in, false);
    if (unset)
    {
        // Replaces the whole state, so neither the old text nor its set flag survives.
        path = SysPathName();
        return;
    }
    string text;
    in >> text;
    path.setPathname(text);
}

// Two unset paths are equal; an unset one never equals a set one, even when that one's text is
// empty.
bool operator==(const SysPathName& a, const SysPathName& b)
{
    if (!a.isSet() || !b.isSet())
        return !a.isSet() && !b.isSet();
    return compareFolded(a.pathname().view(), b.pathname().view()) == 0;
}

bool operator<(const SysPathName& a, const SysPathName& b)
{
    return a.isSet() && b.isSet() && compareFolded(a.pathname().view(), b.pathname().view()) < 0;
}

std::ostream& operator<<(std::ostream& out, const SysPathName& path)
{
    if (path.isSet())
        out << path.pathname();
    else
        out << "[SysPathName not set]";
    return out;
}
