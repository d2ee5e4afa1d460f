/*
 * Implements a growable character string that owns one heap buffer, with its length and capacity
 * kept beside the pointer. Setting a whole new value goes through assignChars, which fits the
 * capacity to the new text and may shrink it; edits inside the text go through replaceChars, which
 * grows the buffer when needed but does not shrink it. Both get storage from changeCapacity and
 * finish in setLength, which writes the terminator. Index arguments are checked by the public
 * methods before replaceChars runs, because it trusts the range it is given. An empty string may
 * have no buffer at all, so a null pData_ is a normal state.
 */
#include "containers/string.hpp"

#include "base/allocator.hpp"

#include <algorithm>
#include <cstring>
#include <istream>
#include <new>
#include <ostream>
#include <stdexcept>

namespace
{
// Setting the low five bits gives capacities of 31, 63, 95 and so on, which with the terminator's
// extra byte make blocks in multiples of 32. For example 5 becomes 31, 40 becomes 63 and 64
// becomes 95. The result is capped at maxCapacity.
constexpr std::size_t roundedCapacity(std::size_t n) noexcept
{
    return std::min<std::size_t>(n | 31u, string::maxCapacity);
}

[[noreturn]] void throwTooLong()
{
    throw std::length_error("string too long");
}

// The block behind a string buffer comes straight from the program allocator, which keeps a
// block that is already large enough (so a trimmed string keeps its block) and otherwise
// moves the contents to a new one.
char* reallocateBuffer(char* pOld, std::size_t newBytes)
{
    return static_cast<char*>(baseReallocate(pOld, newBytes));
}

// A string that never needed storage, or whose buffer was taken by a move, has a null pointer
// here.
void freeBuffer(char* p) noexcept
{
    if (p)
        baseFree(p);
}
} // namespace

const char string::emptyText_[1] = {'\0'};

string::string(const char* text) : string(std::string_view(text)) {}

string::string(const char* text, size_type n) : string(std::string_view(text, n)) {}

string::string(std::string_view text)
{
    assignChars(text.data(), text.size());
}

string::string(size_type n, char c)
{
    // With a null text, replaceChars writes n copies of c. For n of 0 it returns without making a
    // buffer.
    replaceChars(0, 0, nullptr, n, c);
}

string::string(const string& other)
{
    assignChars(other.c_str(), other.length_);
}

string::string(const string& other, size_type pos, size_type n)
{
    other.checkPosition(pos);
    assignChars(other.c_str() + pos, std::min(n, other.size() - pos));
}

// Moving takes the source's buffer only when that gives the capacity a copy would have;
// otherwise the characters are copied, so the capacity rules hold either way.
string::string(string&& other) noexcept
{
    // A source of length 5 and capacity 31 gives up its buffer; one of length 5 and capacity 95 is
    // copied into a buffer of 31 and keeps its text. Callers must not count on a moved-from string
    // being empty.
    if (other.capacity_ == (other.length_ ? roundedCapacity(other.length_) : 0))
        stealFrom(other);
    else
        assignChars(other.c_str(), other.length_);
}

string::~string()
{
    freeBuffer(pData_);
}

string& string::operator=(const string& other)
{
    // Self-assignment leaves the string as it is, including any spare capacity, which assignChars
    // would trim.
    if (this != &other)
        assignChars(other.c_str(), other.length_);
    return *this;
}

string& string::operator=(string&& other) noexcept
{
    if (this == &other)
        return *this;
    const std::size_t n = other.length_;
    // This is the capacity assignChars would end up with, so taking the buffer and copying give
    // the same result. An empty source goes to assignChars too, which decides whether the old
    // buffer is kept.
    const std::size_t trimmed = n == capacity_ ? capacity_ : roundedCapacity(n);
    if (n != 0 && other.capacity_ == trimmed)
    {
        // stealFrom overwrites pData_ without freeing it, so the old buffer has to go first.
        freeBuffer(pData_);
        stealFrom(other);
    }
    else
    {
        assignChars(other.c_str(), n);
    }
    return *this;
}

// This string must hold no buffer of its own when called. Clearing the source leaves a single
// owner, so the block is freed once.
void string::stealFrom(string& other) noexcept
{
    pData_ = other.pData_;
    length_ = other.length_;
    capacity_ = other.capacity_;
    other.pData_ = nullptr;
    other.length_ = 0;
    other.capacity_ = 0;
}

string& string::operator=(const char* text)
{
    return assign(text);
}

string& string::operator=(std::string_view text)
{
    return assign(text);
}

string& string::operator=(char c)
{
    assignChars(&c, 1);
    return *this;
}

string& string::assign(const string& other)
{
    return *this = other;
}

string& string::assign(const string& other, size_type pos, size_type n)
{
    other.checkPosition(pos);
    assignChars(other.c_str() + pos, std::min(n, other.size() - pos));
    return *this;
}

string& string::assign(const char* text)
{
    assignChars(text, std::strlen(text));
    return *this;
}

string& string::assign(const char* text, size_type n)
{
    assignChars(text, n);
    return *this;
}

string& string::assign(std::string_view text)
{
    assignChars(text.data(), text.size());
    return *this;
}

string& string::assign(size_type n, char c)
{
    // Building the text first and then assigning it trims the capacity as other assignments do;
    // filling through replaceChars would keep a larger buffer.
    const string text(n, c);
    assignChars(text.c_str(), n);
    return *this;
}

string::reference string::at(size_type pos)
{
    // The position of the terminator is refused here, whereas checkPosition accepts it.
    if (pos >= length_)
        throw std::out_of_range("invalid string index");
    return pData_[pos];
}

string::const_reference string::at(size_type pos) const
{
    if (pos >= length_)
        throw std::out_of_range("invalid string index");
    return pData_[pos];
}

void string::reserve(size_type n)
{
    if (n > maxCapacity)
        throwTooLong();
    // A smaller request does nothing, so reserve does not shrink. A request for 40 on an empty
    // string without a buffer gives 63.
    if (n > capacity_)
        changeCapacity(roundedCapacity(n));
}

void string::resize(size_type n, char c)
{
    // Shrinking goes through erase and so keeps the buffer for later growth.
    if (n <= length_)
        erase(n);
    else
        append(n - length_, c);
}

void string::clear() noexcept
{
    // setLength writes into the buffer, so there must be one. The capacity stays, unlike assigning
    // an empty text, which frees a buffer above 31.
    if (pData_)
        setLength(0);
}

void string::swap(string& other) noexcept
{
    std::swap(pData_, other.pData_);
    std::swap(length_, other.length_);
    std::swap(capacity_, other.capacity_);
}

string& string::append(const string& other)
{
    replaceChars(length_, 0, other.c_str(), other.length_);
    return *this;
}

string& string::append(const string& other, size_type pos, size_type n)
{
    other.checkPosition(pos);
    replaceChars(length_, 0, other.c_str() + pos, std::min(n, other.size() - pos));
    return *this;
}

string& string::append(const char* text)
{
    replaceChars(length_, 0, text, std::strlen(text));
    return *this;
}

string& string::append(const char* text, size_type n)
{
    replaceChars(length_, 0, text, n);
    return *this;
}

string& string::append(std::string_view text)
{
    replaceChars(length_, 0, text.data(), text.size());
    return *this;
}

string& string::append(size_type n, char c)
{
    replaceChars(length_, 0, nullptr, n, c);
    return *this;
}

string& string::operator+=(char c)
{
    // With room to spare the character is written directly. A string without a buffer has capacity
    // 0 and takes the other branch, as does a full one: at length 31 and capacity 31, replaceChars
    // grows it to 63.
    if (length_ < capacity_)
    {
        pData_[length_] = c;
        setLength(length_ + 1u);
    }
    else
    {
        replaceChars(length_, 0, nullptr, 1, c);
    }
    return *this;
}

void string::pop_back() noexcept
{
    // The string must hold at least one character.
    setLength(length_ - 1u);
}

string& string::insert(size_type pos, const string& other)
{
    replaceChars(checkPosition(pos), 0, other.c_str(), other.length_);
    return *this;
}

string& string::insert(size_type pos, const string& other, size_type otherPos, size_type n)
{
    checkPosition(pos);
    other.checkPosition(otherPos);
    replaceChars(pos, 0, other.c_str() + otherPos, std::min(n, other.size() - otherPos));
    return *this;
}

string& string::insert(size_type pos, const char* text)
{
    replaceChars(checkPosition(pos), 0, text, std::strlen(text));
    return *this;
}

string& string::insert(size_type pos, const char* text, size_type n)
{
    replaceChars(checkPosition(pos), 0, text, n);
    return *this;
}

string& string::insert(size_type pos, std::string_view text)
{
    replaceChars(checkPosition(pos), 0, text.data(), text.size());
    return *this;
}

string& string::insert(size_type pos, size_type n, char c)
{
    replaceChars(checkPosition(pos), 0, nullptr, n, c);
    return *this;
}

string::iterator string::insert(const_iterator where, char c)
{
    return insert(where, 1, c);
}

string::iterator string::insert(const_iterator where, size_type n, char c)
{
    // The offset is taken before the edit because replaceChars may move the buffer and leave the
    // iterator dangling; the returned iterator is rebuilt from the new begin.
    const size_type pos = offsetOf(where);
    replaceChars(pos, 0, nullptr, n, c);
    return begin() + static_cast<difference_type>(pos);
}

string& string::erase(size_type pos, size_type n)
{
    checkPosition(pos);
    // The count is cut to what follows pos: erasing 10 characters from position 4 of a text of 6
    // removes 2.
    replaceChars(pos, std::min(n, size() - pos), nullptr, 0);
    return *this;
}

string::iterator string::erase(const_iterator where)
{
    const size_type pos = offsetOf(where);
    // The iterator must point at a character, not at the end, since the count of 1 is not checked
    // against the length.
    replaceChars(pos, 1, nullptr, 0);
    return begin() + static_cast<difference_type>(pos);
}

string::iterator string::erase(const_iterator first, const_iterator last)
{
    const size_type pos = offsetOf(first);
    replaceChars(pos, static_cast<size_type>(last - first), nullptr, 0);
    return begin() + static_cast<difference_type>(pos);
}

string& string::replace(size_type pos, size_type n, const string& other)
{
    return replace(pos, n, other.view());
}

string& string::replace(size_type pos, size_type n, const string& other, size_type otherPos, size_type n2)
{
    checkPosition(pos);
    other.checkPosition(otherPos);
    return replace(pos, n, other.view().substr(otherPos, n2));
}

string& string::replace(size_type pos, size_type n, const char* text)
{
    return replace(pos, n, std::string_view(text));
}

string& string::replace(size_type pos, size_type n, const char* text, size_type n2)
{
    return replace(pos, n, std::string_view(text, n2));
}

string& string::replace(size_type pos, size_type n, std::string_view text)
{
    checkPosition(pos);
    replaceChars(pos, std::min(n, size() - pos), text.data(), text.size());
    return *this;
}

string& string::replace(size_type pos, size_type n, size_type n2, char c)
{
    checkPosition(pos);
    replaceChars(pos, std::min(n, size() - pos), nullptr, n2, c);
    return *this;
}

string& string::replace(const_iterator first, const_iterator last, std::string_view text)
{
    replaceChars(offsetOf(first), static_cast<size_type>(last - first), text.data(), text.size());
    return *this;
}

string& string::replace(const_iterator first, const_iterator last, const char* text)
{
    return replace(first, last, std::string_view(text));
}

string& string::replace(const_iterator first, const_iterator last, size_type n2, char c)
{
    replaceChars(offsetOf(first), static_cast<size_type>(last - first), nullptr, n2, c);
    return *this;
}

string::size_type string::copy(char* dest, size_type n, size_type pos) const
{
    checkPosition(pos);
    const size_type count = std::min(n, size() - pos);
    // Skipping a zero count avoids pointer arithmetic on a null buffer. No terminator is written
    // to dest.
    if (count)
        std::memcpy(dest, pData_ + pos, count);
    return count;
}

string string::substr(size_type pos, size_type n) const
{
    checkPosition(pos);
    return string(c_str() + pos, std::min(n, size() - pos));
}

int string::compare(size_type pos, size_type n, std::string_view text) const
{
    checkPosition(pos);
    return view().substr(pos, n).compare(text);
}

int string::compare(size_type pos, size_type n, std::string_view text, size_type textPos, size_type n2) const
{
    checkPosition(pos);
    if (textPos > text.size())
        throw std::out_of_range("invalid string index");
    return view().substr(pos, n).compare(text.substr(textPos, n2));
}

int string::compare(size_type pos, size_type n, const char* text) const
{
    return compare(pos, n, std::string_view(text));
}

int string::compare(size_type pos, size_type n, const char* text, size_type n2) const
{
    return compare(pos, n, std::string_view(text, n2));
}

// A position equal to the length is valid, so inserting there appends. Returning pos lets callers
// check it inside the argument list.
string::size_type string::checkPosition(size_type pos) const
{
    if (pos > length_)
        throw std::out_of_range("invalid string index");
    return pos;
}

void string::assignChars(const char* text, size_type n)
{
    if (n > maxCapacity)
        throwTooLong();
    if (n == 0)
    {
        // Assigning an empty text frees a buffer larger than the smallest size, 31, and keeps one
        // of that size for reuse.
        if (capacity_ > 31)
        {
            freeBuffer(pData_);
            pData_ = nullptr;
            length_ = 0;
            capacity_ = 0;
        }
        else if (pData_)
        {
            setLength(0);
        }
        return;
    }
    // The text may be part of this string, and changeCapacity could move or cut it before it is
    // read. The copy has its own buffer, so the nested call takes the direct path.
    if (holds(text))
    {
        const string copy(std::string_view(text, n));
        assignChars(copy.pData_, n);
        return;
    }
    if (n != capacity_)
        changeCapacity(roundedCapacity(n));
    std::memcpy(pData_, text, n);
    setLength(n);
}

// Replaces n1 characters at pos with n2 characters of text, or with n2 copies of fill when text is
// null. The caller guarantees that pos + n1 does not pass the length. Inserting is the case n1 = 0
// and erasing the case n2 = 0.
void string::replaceChars(size_type pos, size_type n1, const char* text, size_type n2, char fill)
{
    if (text && n2 && holds(text))
    {
        const string copy(std::string_view(text, n2));
        replaceChars(pos, n1, copy.pData_, n2);
        return;
    }
    const size_type oldLength = length_;
    // Comparing with the room left avoids adding n2 first, which could wrap for a huge count.
    if (n2 > maxCapacity - (oldLength - n1))
        throwTooLong();
    const size_type newLength = oldLength - n1 + n2;
    if (newLength == 0)
    {
        if (pData_)
            setLength(0);
        return;
    }
    if (newLength > capacity_)
        changeCapacity(roundedCapacity(newLength));
    // The tail must move before the new characters are written, or they could overwrite it.
    // Replacing 2 characters at position 1 of "abcdef" with 3 moves the 3 characters "def" from
    // offset 3 to 4, for a new length of 7. The ranges can overlap, hence memmove.
    const size_type tail = oldLength - pos - n1;
    if (tail && n1 != n2)
        std::memmove(pData_ + pos + n2, pData_ + pos + n1, tail);
    if (n2)
    {
        if (text)
            std::memcpy(pData_ + pos, text, n2);
        else
            std::memset(pData_ + pos, fill, n2);
    }
    setLength(newLength);
}

void string::changeCapacity(size_type newCapacity)
{
    // The extra byte is for the terminator and is not counted in capacity_.
    pData_ = reallocateBuffer(pData_, newCapacity + 1u);
    capacity_ = static_cast<std::uint32_t>(newCapacity);
    // Only a shrink from assignChars gets here with too long a text: length 50 cut to capacity 31
    // becomes 31 until setLength stores the real length.
    if (length_ > capacity_)
        length_ = capacity_;
}

// Needs a buffer and n no greater than capacity_; at n equal to capacity_ the terminator lands in
// the extra byte.
void string::setLength(size_type n) noexcept
{
    length_ = static_cast<std::uint32_t>(n);
    pData_[n] = '\0';
}

string operator+(const string& a, const string& b)
{
    string result;
    // Reserving the total first means the two appends need at most this one allocation.
    result.reserve(a.size() + b.size());
    result.append(a).append(b);
    return result;
}

string operator+(const string& a, const char* b)
{
    return a + std::string_view(b);
}

string operator+(const string& a, std::string_view b)
{
    string result;
    result.reserve(a.size() + b.size());
    result.append(a).append(b);
    return result;
}

string operator+(const string& a, char b)
{
    return a + std::string_view(&b, 1);
}

string operator+(const char* a, const string& b)
{
    return std::string_view(a) + b;
}

string operator+(std::string_view a, const string& b)
{
    string result;
    result.reserve(a.size() + b.size());
    result.append(a).append(b);
    return result;
}

string operator+(char a, const string& b)
{
    return std::string_view(&a, 1) + b;
}

string operator+(string&& a, const string& b)
{
    // Appending to the expiring left operand reuses its buffer where it has room. The returned
    // string takes that buffer only if its capacity is what a copy would get; otherwise the move
    // constructor copies the characters.
    a.append(b);
    return std::move(a);
}

string operator+(string&& a, const char* b)
{
    a.append(b);
    return std::move(a);
}

string operator+(string&& a, std::string_view b)
{
    a.append(b);
    return std::move(a);
}

string operator+(string&& a, char b)
{
    a += b;
    return std::move(a);
}

std::ostream& operator<<(std::ostream& out, const string& text)
{
    return out << text.view();
}

std::istream& operator>>(std::istream& in, string& text)
{
    std::istream::sentry sentry(in);
    if (!sentry)
        return in;
    // The sentry has already skipped leading white space if the stream is set to do so. If it
    // fails, text keeps its old value.
    text.clear();
    const auto& ctype = std::use_facet<std::ctype<char>>(in.getloc());
    std::streambuf* pBuffer = in.rdbuf();
    std::ios_base::iostate state = std::ios_base::goodbit;
    std::size_t count = 0;
    for (;;)
    {
        // The character is only looked at here and consumed after the test, so the white space
        // that ends the word stays in the stream.
        const int next = pBuffer->sgetc();
        if (next == std::char_traits<char>::eof())
        {
            state |= std::ios_base::eofbit;
            break;
        }
        const char c = static_cast<char>(next);
        if (ctype.is(std::ctype_base::space, c))
            break;
        text += c;
        ++count;
        pBuffer->sbumpc();
    }
    if (count == 0)
        state |= std::ios_base::failbit;
    in.width(0);
    // The state is set last because setstate may throw when the stream has exceptions enabled; by
    // then text and width are final.
    in.setstate(state);
    return in;
}

std::istream& getline(std::istream& in, string& text, char delimiter)
{
    // The true argument keeps leading white space as part of the line.
    std::istream::sentry sentry(in, true);
    if (!sentry)
        return in;
    text.clear();
    std::streambuf* pBuffer = in.rdbuf();
    std::ios_base::iostate state = std::ios_base::goodbit;
    std::size_t count = 0;
    for (;;)
    {
        const int next = pBuffer->sbumpc();
        if (next == std::char_traits<char>::eof())
        {
            state |= std::ios_base::eofbit;
            if (count == 0)
                state |= std::ios_base::failbit;
            break;
        }
        // The delimiter is counted though not stored, so an empty line succeeds. For "ab\ncd" the
        // first call gives "ab" and the second "cd" with only eofbit set; failbit is added when
        // the end comes before any character.
        ++count;
        if (static_cast<char>(next) == delimiter)
            break;
        text += static_cast<char>(next);
    }
    in.setstate(state);
    return in;
}
