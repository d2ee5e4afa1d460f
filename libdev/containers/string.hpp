/*
 * Gives the engine a text class with the interface of the standard string, and the iterator class
 * it hands out. Three fields carry the state: pData_, length_ and capacity_; while pData_ is null,
 * c_str(), view() and operator[] fall back on static one-character texts. Searching, comparing
 * whole strings and hashing go through view(), so std::string_view does that work and its rules
 * apply. The range templates end in the character-block overloads or in push_back: append feeds
 * them directly, while assign and insert first gather the range in a temporary string. Iterators,
 * views and pointers refer to the current buffer, so take them again after a call that may replace
 * it.
 */
#pragma once

// The engine's string: one owned, null-terminated buffer per string, capacities of the form
// 32k - 1, never shared between copies. Assignment trims the capacity to the smallest such
// value that holds the text (keeping the block where it is large enough); appending,
// inserting and erasing only grow it. A string without a buffer reads as the empty string:
// c_str() is then "" and data() is null.
//
// A position beyond the length throws std::out_of_range("invalid string index").
// It converts implicitly to and from std::string_view; std::string(s) builds a std::string.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <iterator>
#include <string_view>
#include <type_traits>

// Contiguous iterator over the characters of a string (a class, so that positions and
// iterators never compete in overload resolution).
template <typename CharT>
class CtlStringIterator
{
public:
    using iterator_concept = std::contiguous_iterator_tag;
    using iterator_category = std::random_access_iterator_tag;
    using value_type = std::remove_const_t<CharT>;
    using element_type = CharT;
    using difference_type = std::ptrdiff_t;
    using pointer = CharT*;
    using reference = CharT&;

    // Null, so two default-built iterators compare equal. The standard's forward iterators, and
    // with them the contiguous ones, must be default-constructible.
    constexpr CtlStringIterator() noexcept = default;
    // Explicit, so a raw pointer is not taken for an iterator by itself and erase(0) can only mean
    // a position.
    constexpr explicit CtlStringIterator(CharT* p) noexcept : p_(p) {}
    // A mutable iterator converts to a const one.
    template <typename Other>
        requires(std::is_const_v<CharT> && std::is_same_v<const Other, CharT>)
    constexpr CtlStringIterator(const CtlStringIterator<Other>& other) noexcept : p_(other.base())
    {
    }

    // Mutable and const iterators are separate classes and cannot see each other's p_. The
    // converting constructor, the difference and the comparisons reach the other side through
    // this.
    constexpr CharT* base() const noexcept { return p_; }
    constexpr reference operator*() const noexcept { return *p_; }
    // std::to_address goes through this for the start of a range, which may be empty, so it hands
    // out the pointer without reading the character behind it.
    constexpr pointer operator->() const noexcept { return p_; }
    constexpr reference operator[](difference_type n) const noexcept { return p_[n]; }

    constexpr CtlStringIterator& operator++() noexcept { ++p_; return *this; }
    constexpr CtlStringIterator operator++(int) noexcept { CtlStringIterator old(*this); ++p_; return old; }
    constexpr CtlStringIterator& operator--() noexcept { --p_; return *this; }
    constexpr CtlStringIterator operator--(int) noexcept { CtlStringIterator old(*this); --p_; return old; }
    constexpr CtlStringIterator& operator+=(difference_type n) noexcept { p_ += n; return *this; }
    constexpr CtlStringIterator& operator-=(difference_type n) noexcept { p_ -= n; return *this; }
    // The iterator comes in by value, so += moves the copy and the caller's own stays where it
    // was.
    friend constexpr CtlStringIterator operator+(CtlStringIterator it, difference_type n) noexcept { return it += n; }
    friend constexpr CtlStringIterator operator+(difference_type n, CtlStringIterator it) noexcept { return it += n; }
    friend constexpr CtlStringIterator operator-(CtlStringIterator it, difference_type n) noexcept { return it -= n; }

    // A template, so that a mutable and a const iterator can be subtracted. Both must point into
    // the same buffer, as with raw pointers: for the text "hello", end() - begin() is 5.
    template <typename Other>
    constexpr difference_type operator-(const CtlStringIterator<Other>& other) const noexcept
    {
        return p_ - other.base();
    }
    template <typename Other>
    constexpr bool operator==(const CtlStringIterator<Other>& other) const noexcept
    {
        return p_ == other.base();
    }
    // The language derives <, <=, > and >= from this one, also between a mutable and a const
    // iterator.
    template <typename Other>
    constexpr std::strong_ordering operator<=>(const CtlStringIterator<Other>& other) const noexcept
    {
        return p_ <=> other.base();
    }

private:
    CharT* p_ = nullptr;
};

// Positions and lengths count bytes, not the letters of a multi-byte encoding. A null character
// inside the text counts as well, although a C function reading c_str() stops there.
class string
{
public:
    using traits_type = std::char_traits<char>;
    using value_type = char;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = char&;
    using const_reference = const char&;
    using pointer = char*;
    using const_pointer = const char*;
    using iterator = CtlStringIterator<char>;
    using const_iterator = CtlStringIterator<const char>;
    using reverse_iterator = std::reverse_iterator<iterator>;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    // Same value as std::string_view::npos, so a failed search on view() can be returned unchanged
    // and tested against this constant.
    static constexpr size_type npos = static_cast<size_type>(-1);
    // Lengths and capacities are 32-bit; the buffer holds capacity + 1 bytes.
    static constexpr size_type maxCapacity = 0xFFFFFFFEu;

    string() noexcept = default;
    // Not explicit: a literal or char pointer turns into a string wherever one is expected.
    string(const char* text);
    string(const char* text, size_type n);
    // Also what string(s) uses for a std::string s, which converts to std::string_view on the way.
    // That works in direct initialization only; string t = s would need two user-defined
    // conversions in a row and does not compile.
    string(std::string_view text);
    string(size_type n, char c);
    string(const string& other);
    string(const string& other, size_type pos, size_type n = npos);
    string(string&& other) noexcept;
    // The constraint keeps two integers out, so string(3, 65) goes to the (n, c) constructor and
    // means "AAA". Two char pointers do match and give the text between them.
    template <std::input_iterator It>
    string(It first, It last)
    {
        append(first, last);
    }
    // Without this, a literal nullptr would select the const char* constructor. Only the literal
    // is stopped, at compile time; a char pointer that happens to be null at run time still goes
    // there.
    string(std::nullptr_t) = delete;
    ~string();

    // Assignment trims the capacity.
    string& operator=(const string& other);
    string& operator=(string&& other) noexcept;
    string& operator=(const char* text);
    string& operator=(std::string_view text);
    string& operator=(char c);
    string& operator=(std::nullptr_t) = delete;
    string& assign(const string& other);
    string& assign(const string& other, size_type pos, size_type n = npos);
    string& assign(const char* text);
    string& assign(const char* text, size_type n);
    string& assign(std::string_view text);
    string& assign(size_type n, char c);
    template <std::input_iterator It>
    string& assign(It first, It last)
    {
        // The characters are gathered first, so the range may come from this very string. Passing
        // them on to assign applies the trimming rule to the final length; an empty range arrives
        // there as a null pointer with length 0.
        string text(first, last);
        return assign(text.data(), text.size());
    }

    // Element access; operator[] and front/back are unchecked, at() is checked.
    reference operator[](size_type pos) noexcept { return pData_ ? pData_[pos] : nullChar_; }
    // Without a buffer pos is ignored and the result is the terminator in emptyText_. With one,
    // pos equal to the length reads the buffer's own terminator.
    const_reference operator[](size_type pos) const noexcept { return pData_ ? pData_[pos] : emptyText_[0]; }
    reference at(size_type pos);
    const_reference at(size_type pos) const;
    // Reads pData_ without the null test that operator[] makes, so the string must hold at least
    // one character.
    reference front() noexcept { return pData_[0]; }
    const_reference front() const noexcept { return pData_[0]; }
    // The string must not be empty: with length_ 0 the unsigned length_ - 1 wraps to 0xFFFFFFFF,
    // far outside the buffer.
    reference back() noexcept { return pData_[length_ - 1]; }
    const_reference back() const noexcept { return pData_[length_ - 1]; }
    const char* c_str() const noexcept { return pData_ ? pData_ : emptyText_; }
    const char* data() const noexcept { return pData_; }
    char* data() noexcept { return pData_; }
    // Built on c_str() rather than data(), so the view has a real address even without a buffer.
    // Its size comes from length_, not from a search for the terminator, so embedded null
    // characters are kept.
    operator std::string_view() const noexcept { return std::string_view(c_str(), length_); }
    std::string_view view() const noexcept { return std::string_view(c_str(), length_); }

    iterator begin() noexcept { return iterator(pData_); }
    iterator end() noexcept { return iterator(pData_ + length_); }
    const_iterator begin() const noexcept { return const_iterator(c_str()); }
    const_iterator end() const noexcept { return const_iterator(c_str() + length_); }
    const_iterator cbegin() const noexcept { return begin(); }
    const_iterator cend() const noexcept { return end(); }
    reverse_iterator rbegin() noexcept { return reverse_iterator(end()); }
    reverse_iterator rend() noexcept { return reverse_iterator(begin()); }
    const_reverse_iterator rbegin() const noexcept { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const noexcept { return const_reverse_iterator(begin()); }
    const_reverse_iterator crbegin() const noexcept { return rbegin(); }
    const_reverse_iterator crend() const noexcept { return rend(); }

    // Looks at the length and not at the buffer: after clear() the string is empty while its block
    // is still there.
    bool empty() const noexcept { return length_ == 0; }
    size_type size() const noexcept { return length_; }
    size_type length() const noexcept { return length_; }
    size_type capacity() const noexcept { return capacity_; }
    size_type max_size() const noexcept { return maxCapacity; }
    // Grows the capacity to n | 31 when it is below n; never shrinks.
    void reserve(size_type n);
    void resize(size_type n, char c = '\0');
    // Empties the string and keeps its buffer.
    void clear() noexcept;
    void swap(string& other) noexcept;

    string& append(const string& other);
    string& append(const string& other, size_type pos, size_type n = npos);
    string& append(const char* text);
    string& append(const char* text, size_type n);
    string& append(std::string_view text);
    string& append(size_type n, char c);
    template <std::input_iterator It>
    string& append(It first, It last)
    {
        // Characters that lie side by side go in as one block; CtlStringIterator ranges qualify
        // too. The constexpr test also keeps last - first from being compiled for iterators that
        // have no difference.
        if constexpr (std::contiguous_iterator<It> &&
                      std::is_same_v<std::remove_cv_t<std::iter_value_t<It>>, char>)
        {
            return append(std::to_address(first), static_cast<size_type>(last - first));
        }
        else
        {
            // Other ranges, such as a list or an array of wider characters, are appended one by
            // one, each cast to char, so larger values are narrowed. push_back may replace the
            // buffer, so such a range must not run over this string itself.
            for (; first != last; ++first)
                push_back(static_cast<char>(*first));
            return *this;
        }
    }
    string& operator+=(const string& other) { return append(other); }
    string& operator+=(const char* text) { return append(text); }
    string& operator+=(std::string_view text) { return append(text); }
    string& operator+=(char c);
    void push_back(char c) { *this += c; }
    void pop_back() noexcept;

    string& insert(size_type pos, const string& other);
    string& insert(size_type pos, const string& other, size_type otherPos, size_type n = npos);
    string& insert(size_type pos, const char* text);
    string& insert(size_type pos, const char* text, size_type n);
    string& insert(size_type pos, std::string_view text);
    string& insert(size_type pos, size_type n, char c);
    iterator insert(const_iterator where, char c);
    iterator insert(const_iterator where, size_type n, char c);
    template <std::input_iterator It>
    iterator insert(const_iterator where, It first, It last)
    {
        const size_type pos = offsetOf(where);
        // Gathering the range before the insertion means that it may lie inside this string, and
        // that a single-pass iterator is read just once.
        string text(first, last);
        insert(pos, text.data(), text.size());
        // The insertion may have replaced the buffer, which leaves where dangling, so the result
        // is rebuilt from the index and a fresh begin().
        return begin() + static_cast<difference_type>(pos);
    }

    // The two defaults together cover the whole text, so erase() empties the string.
    string& erase(size_type pos = 0, size_type n = npos);
    iterator erase(const_iterator where);
    iterator erase(const_iterator first, const_iterator last);

    string& replace(size_type pos, size_type n, const string& other);
    string& replace(size_type pos, size_type n, const string& other, size_type otherPos, size_type n2 = npos);
    string& replace(size_type pos, size_type n, const char* text);
    string& replace(size_type pos, size_type n, const char* text, size_type n2);
    string& replace(size_type pos, size_type n, std::string_view text);
    string& replace(size_type pos, size_type n, size_type n2, char c);
    string& replace(const_iterator first, const_iterator last, std::string_view text);
    string& replace(const_iterator first, const_iterator last, const char* text);
    string& replace(const_iterator first, const_iterator last, size_type n2, char c);

    // Copies at most n characters from pos to dest (no terminator); returns the number copied.
    size_type copy(char* dest, size_type n, size_type pos = 0) const;
    // The result is a string with its own storage. Where a look at the characters is enough,
    // view().substr() gives the same part without copying.
    string substr(size_type pos = 0, size_type n = npos) const;

    // The forward searches start at pos and return an index from the start of the string, not from
    // pos, or npos. In "a/b/c" find('/') gives 1 and find('/', 2) gives 3.
    size_type find(std::string_view text, size_type pos = 0) const noexcept { return view().find(text, pos); }
    // Here n is the length of text, not of the searched part, so text needs no terminator.
    size_type find(const char* text, size_type pos, size_type n) const noexcept { return view().find(text, pos, n); }
    size_type find(const char* text, size_type pos = 0) const noexcept { return view().find(text, pos); }
    size_type find(char c, size_type pos = 0) const noexcept { return view().find(c, pos); }
    // In the backward searches pos is the last index where a match may begin, and npos means from
    // the end. In "a/b/c" rfind('/') gives 3 and rfind('/', 2) gives 1.
    size_type rfind(std::string_view text, size_type pos = npos) const noexcept { return view().rfind(text, pos); }
    size_type rfind(const char* text, size_type pos, size_type n) const noexcept { return view().rfind(text, pos, n); }
    size_type rfind(const char* text, size_type pos = npos) const noexcept { return view().rfind(text, pos); }
    size_type rfind(char c, size_type pos = npos) const noexcept { return view().rfind(c, pos); }
    // The set stands for its single characters, not for a word: in "key=value;"
    // find_first_of(";=") gives 3, because '=' comes before ';'.
    size_type find_first_of(std::string_view set, size_type pos = 0) const noexcept { return view().find_first_of(set, pos); }
    size_type find_first_of(const char* set, size_type pos = 0) const noexcept { return view().find_first_of(set, pos); }
    size_type find_first_of(char c, size_type pos = 0) const noexcept { return view().find_first_of(c, pos); }
    size_type find_last_of(std::string_view set, size_type pos = npos) const noexcept { return view().find_last_of(set, pos); }
    size_type find_last_of(const char* set, size_type pos = npos) const noexcept { return view().find_last_of(set, pos); }
    size_type find_last_of(char c, size_type pos = npos) const noexcept { return view().find_last_of(c, pos); }
    // Useful for trimming: in "  ab " find_first_not_of(' ') gives 2 and find_last_not_of(' ')
    // gives 3. A text made up wholly of characters from the set gives npos.
    size_type find_first_not_of(std::string_view set, size_type pos = 0) const noexcept { return view().find_first_not_of(set, pos); }
    size_type find_first_not_of(const char* set, size_type pos = 0) const noexcept { return view().find_first_not_of(set, pos); }
    size_type find_first_not_of(char c, size_type pos = 0) const noexcept { return view().find_first_not_of(c, pos); }
    size_type find_last_not_of(std::string_view set, size_type pos = npos) const noexcept { return view().find_last_not_of(set, pos); }
    size_type find_last_not_of(const char* set, size_type pos = npos) const noexcept { return view().find_last_not_of(set, pos); }
    size_type find_last_not_of(char c, size_type pos = npos) const noexcept { return view().find_last_not_of(c, pos); }
    bool starts_with(std::string_view text) const noexcept { return view().starts_with(text); }
    bool starts_with(char c) const noexcept { return view().starts_with(c); }
    bool starts_with(const char* text) const noexcept { return view().starts_with(text); }
    bool ends_with(std::string_view text) const noexcept { return view().ends_with(text); }
    bool ends_with(char c) const noexcept { return view().ends_with(c); }
    bool ends_with(const char* text) const noexcept { return view().ends_with(text); }
    // An empty text is found at position 0, so every string contains it, the empty one included.
    bool contains(std::string_view text) const noexcept { return find(text) != npos; }
    bool contains(char c) const noexcept { return find(c) != npos; }

    // Only the sign of the result has a meaning. Characters compare as unsigned bytes, so 0x80
    // sorts after 'z', and a text sorts after its own prefix: "abc" after "ab".
    int compare(std::string_view text) const noexcept { return view().compare(text); }
    int compare(const char* text) const noexcept { return view().compare(text); }
    int compare(size_type pos, size_type n, std::string_view text) const;
    int compare(size_type pos, size_type n, std::string_view text, size_type textPos, size_type n2 = npos) const;
    int compare(size_type pos, size_type n, const char* text) const;
    int compare(size_type pos, size_type n, const char* text, size_type n2) const;

    friend bool operator==(const string& a, const string& b) noexcept { return a.view() == b.view(); }
    // Needed for literals: they convert equally well to string and to std::string_view, and
    // without an exact match the comparison would be ambiguous. The language also tries the
    // operands reversed, so "x" == s works.
    friend bool operator==(const string& a, const char* b) noexcept { return a.view() == b; }
    friend bool operator==(const string& a, std::string_view b) noexcept { return a.view() == b; }
    // Byte order, independent of the locale. It agrees with operator==: the result is equal
    // exactly when lengths and characters match.
    friend std::strong_ordering operator<=>(const string& a, const string& b) noexcept { return a.view() <=> b.view(); }
    friend std::strong_ordering operator<=>(const string& a, const char* b) noexcept { return a.view() <=> std::string_view(b); }
    friend std::strong_ordering operator<=>(const string& a, std::string_view b) noexcept { return a.view() <=> b; }

private:
    // Throws "invalid string index" when pos is beyond the length.
    size_type checkPosition(size_type pos) const;
    size_type offsetOf(const_iterator where) const noexcept { return static_cast<size_type>(where.base() - c_str()); }
    // Tells whether p points into this string's own text, which matters before the buffer is moved
    // or overwritten. The terminator's place counts as inside: with length 5 and capacity 31,
    // offsets 0 to 5 do and 6 does not.
    bool holds(const char* p) const noexcept { return pData_ && p >= pData_ && p <= pData_ + length_; }
    // Assignment: the string holds exactly these characters, with the trimming capacity rule.
    void assignChars(const char* text, size_type n);
    // Replaces n1 characters at pos by n2 characters (copies of text or of fill); grows only.
    void replaceChars(size_type pos, size_type n1, const char* text, size_type n2, char fill = '\0');
    // Makes the capacity newCapacity, keeping the characters that fit.
    void changeCapacity(size_type newCapacity);
    void setLength(size_type n) noexcept;
    void stealFrom(string& other) noexcept;

    // Its one byte is the terminator of the empty text. It is const and so cannot serve the
    // mutable operator[], which has to return a char& and uses nullChar_ for that.
    static const char emptyText_[1];
    // What operator[] (0) gives on a string without a buffer.
    static inline char nullChar_ = '\0';

    // Null means no buffer. length_ must then be 0, because view() pairs it with emptyText_, which
    // has just one byte to read.
    char* pData_ = nullptr;
    // Does not count the terminator, and may not exceed capacity_.
    std::uint32_t length_ = 0;
    // Does not count the terminator either: reserve(40) asks for 40 | 31 = 63, a block of 64
    // bytes. Even at maxCapacity the block size, 0xFFFFFFFF, fits in 32 bits. With 8-byte pointers
    // the two 32-bit counts keep a string at 16 bytes.
    std::uint32_t capacity_ = 0;
};

string operator+(const string& a, const string& b);
// As with operator==, the const char* forms keep a literal from being ambiguous between string and
// std::string_view.
string operator+(const string& a, const char* b);
string operator+(const string& a, std::string_view b);
string operator+(const string& a, char b);
string operator+(const char* a, const string& b);
string operator+(std::string_view a, const string& b);
string operator+(char a, const string& b);
// Chosen when the left side is a temporary, as from the second + on in a + "b" + "c", so that its
// buffer can be used again for the result.
string operator+(string&& a, const string& b);
string operator+(string&& a, const char* b);
string operator+(string&& a, std::string_view b);
string operator+(string&& a, char b);

// Found by argument-dependent lookup when generic code calls swap(a, b) unqualified.
inline void swap(string& a, string& b) noexcept { a.swap(b); }

// The header includes only <iosfwd>, so code that works with the streams has to include their full
// headers.
std::ostream& operator<<(std::ostream& out, const string& text);
// Reads one whitespace-delimited word.
std::istream& operator>>(std::istream& in, string& text);
std::istream& getline(std::istream& in, string& text, char delimiter = '\n');

template <>
struct std::hash<::string>
{
    // Equal strings hash alike whatever their capacities, as operator== requires, and alike with a
    // std::string_view of the same text. The :: is needed because inside std the plain name string
    // means std::string.
    std::size_t operator()(const ::string& text) const noexcept { return std::hash<std::string_view>()(text.view()); }
};
