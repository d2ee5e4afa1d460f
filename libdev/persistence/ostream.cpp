/*
 * Writes object graphs as items: the outermost bracket opens an item, its bytes gather in memory
 * blocks, and they reach the target stream when that bracket closes, so an item that fails midway
 * leaves nothing there. The write state numbers the addresses it meets and notes the class names
 * written at them, which lets a pointer to an object already begun shrink to an id. Pre calls open
 * a bracket and Post calls close it, so they must pair. Ids and the address table last for one
 * item; blocks and class names are kept for the next. perWriteFile replaces a whole file only on
 * success.
 */
#include "persistence/ostream.hpp"

#include "persistence/impl/debugprint.hpp"
#include "persistence/impl/implementation.hpp"
#include "persistence/impl/implementationwrite.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <ostream>
#include <unistd.h>

namespace
{
// The item buffer is a list of blocks, so that a growing item is never copied.
constexpr std::size_t FIRST_BLOCK_BYTES = 65536;
constexpr std::size_t LARGEST_BLOCK_BYTES = std::size_t(1) << 20;
} // namespace

// A capacity of 0 marks the state outside an item, in which writes go straight to the target. The
// target is held by reference and must outlive this object.
PerOstream::PerOstream(std::ostream& target)
    : target_(target), pImpl_(new PersistenceImplementationWrite), pBuffer_(nullptr), used_(0), capacity_(0),
      block_(0), failed_(false)
{
}

PerOstream::~PerOstream()
{
    // Bytes still held belong to an item that never closed: they are dropped.
    for (const Block& block : blocks_)
        delete[] block.pBytes;
    delete pImpl_;
}

void PerOstream::writeSlowly(const void* bytes, std::uint32_t n)
{
    if (n == 0)
        return;
    if (capacity_ == 0)
    {
        // Outside an item.
        if (!failed_)
            target_.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(n));
        return;
    }
    const char* p = static_cast<const char*>(bytes);
    std::size_t left = n;
    // Fills the current block and goes on in the next until nothing is left. 100000 bytes into an
    // empty first block put 65536 there and 34464 into a second block of 131072.
    for (;;)
    {
        const std::size_t part = std::min(left, capacity_ - used_);
        std::memcpy(pBuffer_ + used_, p, part);
        used_ += part;
        p += part;
        left -= part;
        if (left == 0)
            return;
        // The block is full: on to the next one.
        if (++block_ == blocks_.size())
        {
            // Each new block doubles the last one up to 1 MiB. Blocks left over from an earlier,
            // larger item are used again before a new one is made.
            const std::size_t size = std::min(LARGEST_BLOCK_BYTES, 2 * blocks_.back().size);
            blocks_.push_back(Block{new char[size], size});
        }
        pBuffer_ = blocks_[block_].pBytes;
        capacity_ = blocks_[block_].size;
        used_ = 0;
    }
}

void PerOstream::beginItem()
{
    if (blocks_.empty())
        blocks_.push_back(Block{new char[FIRST_BLOCK_BYTES], FIRST_BLOCK_BYTES});
    block_ = 0;
    pBuffer_ = blocks_[0].pBytes;
    capacity_ = blocks_[0].size;
    used_ = 0;
}

void PerOstream::endItem()
{
    if (!failed_)
    {
        // A block is left only when it is full, so the blocks before the current one go out at
        // their whole size and the current one up to used_.
        for (std::size_t i = 0; i < block_; ++i)
            target_.write(blocks_[i].pBytes, static_cast<std::streamsize>(blocks_[i].size));
        target_.write(pBuffer_, static_cast<std::streamsize>(used_));
    }
    block_ = 0;
    pBuffer_ = nullptr;
    used_ = 0;
    capacity_ = 0;
}

// Keeps the first fault only. failed_ stays set, so endItem drops the current item and later ones,
// and the failbit lets the owner of the target notice.
void PerOstream::fail(const char* message)
{
    if (failed_)
        return;
    failed_ = true;
    errorText_ = message;
    std::cerr << "PerOstream: " << message << std::endl;
    markFailed();
}

PersistenceImplementationWrite& PerOstream::implementation()
{
    return *pImpl_;
}

std::ostream& operator<<(std::ostream& o, const PerOstream& out)
{
    perdebug::start(o, "PerOstream", &out);
    o << "pImpl_ ";
    perdebug::address(o, out.pImpl_) << '\n';
    return perdebug::end(o, "PerOstream", &out);
}

// The write state.

namespace
{
// The table starts with 2^INITIAL_BITS slots and doubles when three quarters are used.
constexpr unsigned INITIAL_BITS = 12;

inline bool sameName(const char* a, const char* b)
{
    return a == b || (a[0] == b[0] && std::strcmp(a, b) == 0);
}
} // namespace

PersistenceImplementationWrite::PersistenceImplementationWrite()
    : depth_(0), slots_(std::size_t(1) << INITIAL_BITS), shift_(64 - (INITIAL_BITS - 2)), nameCache_(), nextId_(100),
      rawMode_(0), pPendingFailure_(nullptr)
{
}

// Empties the table for a new item. Up to an eighth full (512 of 4096 slots) it clears just the
// slots listed in used_; beyond that, wiping the whole table is simpler. classNames_ and
// nameCache_ stay, as their indexes hold across items.
void PersistenceImplementationWrite::reset()
{
    if (used_.size() > slots_.size() / 8)
        std::memset(static_cast<void*>(slots_.begin()), 0, slots_.size() * sizeof(Slot));
    else
        for (std::uint32_t i : used_)
            slots_[i] = Slot{};
    used_.clear();
    names_.clear();
    nextId_ = 100;
}

namespace
{
// The addresses of one 64-byte block of memory (an object and its members) start in the four
// slots of one 64-byte line of the table: a graph written in memory order then touches few
// lines. The blocks themselves are spread by Fibonacci hashing.
inline std::size_t slotIndex(const void* address, unsigned shift)
{
    const auto a = reinterpret_cast<std::uintptr_t>(address);
    // At the initial shift of 54 the product leaves ten bits, which choose one of 1024 lines of
    // four slots. 0x1000, 0x1004 and 0x1010 share a line and start in its slots 0, 1 and 0 again;
    // the probing in slot() moves the last one on.
    return static_cast<std::size_t>(((a >> 6) * 0x9E3779B97F4A7C15ull) >> shift) << 2 | ((a >> 2) & 3);
}
} // namespace

// Finds the slot of an address or claims an empty one by linear probing. The address must not be
// null, since null marks an empty slot. A reference returned here dies when the table grows, so
// don't use it after another call that may add an address.
PersistenceImplementationWrite::Slot& PersistenceImplementationWrite::slot(const void* address)
{
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = slotIndex(address, shift_);; i = (i + 1) & mask)
    {
        Slot& s = slots_[i];
        if (s.address == address)
            return s;
        if (!s.address)
        {
            // Checked before the claim, so free slots always remain and the probing ends. With
            // 4096 slots the 3073rd address makes the table grow, and the search then starts again
            // in the new one.
            if (4 * (used_.size() + 1) > 3 * slots_.size())
            {
                grow();
                return slot(address);
            }
            s.address = address;
            used_.push_back(static_cast<std::uint32_t>(i));
            return s;
        }
    }
}

void PersistenceImplementationWrite::grow()
{
    perimpl::ZeroedArray<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    // Twice the slots need one more bit of the hash, so the shift drops by one. It must change
    // together with the table size.
    --shift_;
    const std::size_t mask = slots_.size() - 1;
    // The old positions mean nothing in the new table, and reset() relies on this list to find the
    // slots in use.
    used_.clear();
    for (const Slot& s : old)
    {
        if (!s.address)
            continue;
        std::size_t i = slotIndex(s.address, shift_);
        while (slots_[i].address)
            i = (i + 1) & mask;
        slots_[i] = s;
        used_.push_back(static_cast<std::uint32_t>(i));
    }
}

// Turns a class name into a number from 1 up; 0 is left to mean that a slot has no name. The cache
// compares addresses only and the pointers are kept, so a name's text must stay alive and
// unchanged as long as the stream.
std::uint32_t PersistenceImplementationWrite::nameIndex(const char* className)
{
    // Class names are literals: a name is nearly always met at one address.
    const std::size_t h =
        static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(className) * 0x9E3779B97F4A7C15ull) >> 58);
    if (nameCache_[h].name == className)
        return nameCache_[h].index;
    std::uint32_t index = 0;
    while (index < classNames_.size() && !sameName(classNames_[index], className))
        ++index;
    if (index == classNames_.size())
        classNames_.push_back(className);
    nameCache_[h] = CachedName{className, index + 1};
    return index + 1;
}

// One address can carry several names, as an object and its first member start at the same place.
// A single name sits in the slot itself; more form a list in names_, with links counted from 1 so
// that 0 ends it. With names_ empty, adding 7 after 3 gives the links {3, 0} and {7, 1}, and the
// slot points to link 2.
void PersistenceImplementationWrite::addName(Slot& s, const char* className)
{
    const std::uint32_t name = nameIndex(className);
    if (s.names == 0)
    {
        s.names = name;
        return;
    }
    if (hasName(s, name))
        return;
    if ((s.names & NAME_LIST) == 0)
    {
        names_.push_back(NameLink{s.names, 0});
        s.names = NAME_LIST | static_cast<std::uint32_t>(names_.size());
    }
    names_.push_back(NameLink{name, s.names & ~NAME_LIST});
    s.names = NAME_LIST | static_cast<std::uint32_t>(names_.size());
}

bool PersistenceImplementationWrite::hasName(const Slot& s, std::uint32_t name) const
{
    if ((s.names & NAME_LIST) == 0)
        return s.names == name;
    for (std::uint32_t link = s.names & ~NAME_LIST; link != 0; link = names_[link - 1].next)
        if (names_[link - 1].name == name)
            return true;
    return false;
}

void PersistenceImplementationWrite::openBracket(PerOstream& out)
{
    if (depth_ == 0)
    {
        reset();
        out.beginItem();
    }
    // The depth is counted up even when this fails, so that the matching closeBracket calls still
    // balance.
    if (++depth_ > PER_MAX_NESTING)
    {
        char text[160];
        std::snprintf(text, sizeof text,
                      "objects are nested more than %u deep, which no reader takes; the item is not written",
                      PER_MAX_NESTING);
        out.fail(text);
    }
}

void PersistenceImplementationWrite::closeBracket(PerOstream& out)
{
    if (depth_ > 0 && --depth_ == 0)
    {
        // The table is emptied when the next item opens (or goes with the stream).
        out.endItem();
        // Only after endItem: a failbit set earlier would make the target ignore the item's bytes.
        if (pPendingFailure_)
            pPendingFailure_->markFailed();
        pPendingFailure_ = nullptr;
    }
}

void PersistenceImplementationWrite::writeByte(PerOstream& out, std::uint8_t value)
{
    out.write(&value, 1);
}

void PersistenceImplementationWrite::writeU32(PerOstream& out, std::uint32_t value)
{
    // Lowest byte first on any machine: 100 is written as 100, 0, 0, 0.
    const unsigned char bytes[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                                    static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
    out.write(bytes, 4);
}

std::uint32_t PersistenceImplementationWrite::objectId(const void* address)
{
    if (!address)
        return 0;
    Slot& s = slot(address);
    // The id is given at the first meeting, whether by object, pointer or reference. Or-ing it in
    // keeps the REACHED bit that may already be set.
    if ((s.id & ID_BITS) == 0)
        s.id |= nextId_++;
    return s.id & ID_BITS;
}

void PersistenceImplementationWrite::writeClassName(PerOstream& out, const char* className)
{
    const auto n = static_cast<std::uint32_t>(std::strlen(className));
    writeU32(out, n);
    out.write(className, n);
}

void PersistenceImplementationWrite::writeObjectPre(PerOstream& out, const void* address, const char* className)
{
    openBracket(out);
    writeByte(out, 0);
    // In raw mode neither id nor name is recorded, so a later pointer to this object finds no
    // trace of it here.
    if (rawMode_ > 0)
        return;
    if (!address)
    {
        writeU32(out, 0);
        return;
    }
    Slot& s = slot(address);
    if ((s.id & ID_BITS) == 0)
        s.id |= nextId_++;
    writeU32(out, s.id & ID_BITS);
    // Noted before the members are written, so a member pointing back to this object writes an id
    // and doesn't start it again.
    addName(s, className);
}

void PersistenceImplementationWrite::writeObjectPost(PerOstream& out, const void*, const char*)
{
    closeBracket(out);
}

// Returns false when the caller must now write the object as its declared class, and true when
// nothing is left but writePointerPost. The bracket is open in both cases. A null pointer becomes
// byte 1 here and id 0 there.
bool PersistenceImplementationWrite::writePointerPre(PerOstream& out, const void*, const char* declaredName,
                                                     const void* mostDerivedAddress, const char* mostDerivedName)
{
    openBracket(out);
    // A failed item is not written: its objects are not followed any further.
    if (out.failed())
        return true;
    // Reached through a pointer before, or written in place before: only the id follows.
    if (!mostDerivedAddress)
    {
        writeByte(out, 1);
        return true;
    }
    Slot& s = slot(mostDerivedAddress);
    const bool reachedBefore = (s.id & REACHED) != 0;
    // Set before the contents follow, so a cycle of pointers ends at its second visit.
    s.id |= REACHED;
    // The name matters because an address alone may belong to an enclosing object of another
    // class, whose presence doesn't mean this one was written.
    if (reachedBefore || (s.names != 0 && hasName(s, nameIndex(mostDerivedName))))
    {
        writeByte(out, 1);
        return true;
    }
    if (std::strcmp(declaredName, mostDerivedName) == 0)
    {
        writeByte(out, 3);
        return false;
    }
    const Persistence::WriteFunction write = Persistence::instance().implementation().writeFunction(mostDerivedName);
    if (!write)
    {
        // A program fault: the derived class was never registered. The object is written as
        // its declared class, so the file stays readable, and the target is marked failed once
        // the item is written.
        std::cerr << "PerOstream: class \"" << mostDerivedName << "\" is not registered; written as \""
                  << declaredName << "\"" << std::endl;
        pPendingFailure_ = &out;
        writeByte(out, 3);
        return false;
    }
    writeByte(out, 4);
    writeClassName(out, mostDerivedName);
    write(out, mostDerivedAddress);
    return true;
}

void PersistenceImplementationWrite::writePointerPost(PerOstream& out, const void* pointer, const char*,
                                                      const void*)
{
    writeU32(out, objectId(pointer));
    closeBracket(out);
}

// Opens no bracket and leaves REACHED unset: a reference never brings the object's contents, and a
// later pointer to it still writes them.
void PersistenceImplementationWrite::writeReference(PerOstream& out, const void* pointer)
{
    writeByte(out, 2);
    writeU32(out, objectId(pointer));
}

void PersistenceImplementationWrite::setRawMode(bool on)
{
    // A count, not a flag, so raw sections can nest; each call with true needs one with false.
    rawMode_ += on ? 1 : -1;
}

void PersistenceImplementationWrite::writeRaw(PerOstream& out, const void* bytes, std::uint32_t n)
{
    out.write(bytes, n);
}

std::ostream& operator<<(std::ostream& o, const PersistenceImplementationWrite& implementation)
{
    perdebug::start(o, "PersistenceImplementationWrite", &implementation);
    return perdebug::end(o, "PersistenceImplementationWrite", &implementation);
}

std::ostream& operator<<(std::ostream& o, const PersistenceObjectLog& log)
{
    o << "PersistenceObjectLog ";
    perdebug::address(o, &log) << ' ' << log.className() << ' ';
    return perdebug::address(o, log.address());
}

void PerOstream::markFailed()
{
    target_.setstate(std::ios::failbit);
}

// Writes beside the old file and renames at the end, so a failure leaves the old one in place. An
// exception from the callback removes the temporary file and passes on; *pError is set only when
// false is returned.
bool perWriteFile(const std::string& path, const std::function<void(PerOstream&)>& write, std::string* pError)
{
    const std::string temporary = path + ".writing";
    std::string error;
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (!file)
        {
            error = "cannot create " + temporary;
        }
        else
        {
            PerOstream out(file);
            try
            {
                write(out);
            }
            catch (...)
            {
                file.close();
                ::unlink(temporary.c_str());
                throw;
            }
            if (out.failed())
                error = out.errorText();
        }
        if (error.empty())
        {
            // Closing flushes the last bytes, so the state is tested after it. A failbit from an
            // unregistered class also shows up here.
            file.close();
            if (!file)
                error = "cannot write " + temporary;
        }
    }
    if (error.empty() && std::rename(temporary.c_str(), path.c_str()) != 0)
        error = "cannot replace " + path;
    if (!error.empty())
    {
        ::unlink(temporary.c_str());
        if (pError)
            *pError = error;
        return false;
    }
    return true;
}
