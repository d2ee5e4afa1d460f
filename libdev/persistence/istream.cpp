/*
 * Decodes a persistence stream from a standard input stream, in two layers. The lower one holds
 * source bytes in a growing buffer, hands them out checked, counts them for the progress reporter
 * and turns the first error into a sticky failure under which checked reads yield zeros. The upper
 * one parses tagged brackets: objects are recorded by id as they are read, and pointers are
 * resolved against those ids at once or, when the object comes later, by a fix-up as the outermost
 * bracket closes. Pre and Post calls must pair even after a failure, because nesting depth and
 * pending pointers are kept by them. Ids hold for one top-level item; the next item to open clears
 * them.
 */
#include "persistence/istream.hpp"

#include "persistence/impl/debugprint.hpp"
#include "persistence/impl/implementation.hpp"
#include "persistence/impl/istreamimpl.hpp"

#include "base/progressreporter.hpp"
#include "base/usererror.hpp"

#include <cmath>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <ostream>

// The pass-through buffer.

std::streamsize PerPassThroughBuffer::xsgetn(char* s, std::streamsize n)
{
    return owner_.readSome(s, n);
}

PerPassThroughBuffer::int_type PerPassThroughBuffer::underflow()
{
    const int c = owner_.peekByte();
    // The cast to char and to_int_type keep a byte of 0xFF distinct from eof, which a plain
    // sign-extended char would equal.
    return c < 0 ? traits_type::eof() : traits_type::to_int_type(static_cast<char>(c));
}

PerPassThroughBuffer::int_type PerPassThroughBuffer::uflow()
{
    char c = 0;
    return owner_.readSome(&c, 1) == 1 ? traits_type::to_int_type(c) : traits_type::eof();
}

PerPassThroughBuffer::int_type PerPassThroughBuffer::overflow(int_type c)
{
    // not_eof reports success for whatever character comes, so dropped output does not set an
    // error on the stream.
    return traits_type::not_eof(c);
}

// The stream's own state.

namespace
{
// The size of what is left in the source, when it can seek.
bool measure(std::istream& source, std::uint32_t& total)
{
    const std::istream::pos_type here = source.tellg();
    if (here == std::istream::pos_type(-1))
    {
        // tellg on a stream that is not good can set failbit; only that bit is removed, so eof and
        // bad states stay as the caller had them.
        source.clear(source.rdstate() & ~std::ios::failbit);
        return false;
    }
    source.seekg(0, std::ios::end);
    const std::istream::pos_type end = source.tellg();
    source.seekg(here);
    if (end == std::istream::pos_type(-1) || !source)
    {
        // The state is cleared first because seekg does nothing on a stream that has failed.
        source.clear();
        source.seekg(here);
        return false;
    }
    // The size runs from the current position, not from the start of the source, and is capped at
    // the 32-bit maximum instead of wrapping.
    const auto size = static_cast<unsigned long long>(end - here);
    total = size > std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max()
                                                               : static_cast<std::uint32_t>(size);
    return true;
}

// Bytes taken from the source at a time.
constexpr std::size_t BLOCK_BYTES = 65536;
} // namespace

PerIstreamImpl::PerIstreamImpl(std::istream& source, BaseProgressReporter* pReporter)
    : source_(source), pBuffer_(nullptr), pReporter_(pReporter), totalBytes_(0), reportThreshold_(0),
      knowsSize_(false), failed_(false), pData_(nullptr), pEnd_(nullptr), capacity_(0), dataOffset_(0)
{
    knowsSize_ = measure(source, totalBytes_);
}

PerIstreamImpl::~PerIstreamImpl()
{
    delete[] pData_;
}

// The reporter answers with the step to the next report: a step of 1000 given at byte 5000 sets
// the threshold to 6000, and calls below that return at once.
void PerIstreamImpl::advanceProgress(std::uint32_t bytesRead)
{
    if (!pReporter_ || bytesRead < reportThreshold_)
        return;
    const float step =
        pReporter_->report(static_cast<float>(bytesRead), static_cast<float>(knowsSize_ ? totalBytes_ : bytesRead));
    // A step that is negative, zero, infinite or NaN counts as 0, so the next bytes read report
    // again.
    const float next = static_cast<float>(bytesRead) + (std::isfinite(step) && step > 0 ? step : 0.0f);
    // Converting a float of 2^32 or more to a 32-bit integer is undefined, hence the cap before
    // the cast.
    reportThreshold_ = next >= 4294967295.0f ? 0xFFFFFFFFu : static_cast<std::uint32_t>(next);
}

std::ostream& operator<<(std::ostream& o, const PerIstreamImpl& impl)
{
    perdebug::start(o, "PerIstreamImpl", &impl);
    return perdebug::end(o, "PerIstreamImpl", &impl);
}

PerIstream::PerIstream(std::istream& source) : PerIstream(source, nullptr)
{
}

PerIstream::PerIstream(std::istream& source, BaseProgressReporter* pReporter)
    : std::istream(nullptr), pImpl_(new PerIstreamImpl(source, pReporter)), pNext_(nullptr), pFastEnd_(nullptr)
{
    // The buffer needs the finished stream as its owner, so it is made here and not in the
    // initializer list. Installing it with rdbuf also clears the badbit that the base class set
    // for its null buffer.
    pImpl_->pBuffer_ = new PerPassThroughBuffer(*this);
    rdbuf(pImpl_->pBuffer_);
}

PerIstream::~PerIstream()
{
    // The bytes taken from the source but not read go back to it.
    const std::ptrdiff_t unread = pImpl_->pEnd_ - pNext_;
    if (unread > 0)
    {
        std::istream& source = pImpl_->source_;
        const std::ios::iostate state = source.rdstate();
        // A source read to its end carries eofbit and failbit, and failbit would block the seek.
        // The old state is put back only when the source cannot seek.
        source.clear();
        source.seekg(-static_cast<std::streamoff>(unread), std::ios::cur);
        if (source.fail())
            source.clear(state);
    }
    // The base class outlives this body, so it must let go of the buffer before the buffer is
    // deleted.
    rdbuf(nullptr);
    delete pImpl_->pBuffer_;
    delete pImpl_;
}

PersistenceImplementationRead& PerIstream::implementation()
{
    return pImpl_->read_;
}

PerIstreamImpl& PerIstream::streamImplementation()
{
    return *pImpl_;
}

// Makes n unread bytes available in one run from pNext_ without consuming them, and returns false
// when the source cannot supply them. It may move or replace the buffer, so pointers into it do
// not survive a call.
bool PerIstream::fill(std::uint64_t n)
{
    PerIstreamImpl& impl = *pImpl_;
    const auto held = static_cast<std::size_t>(impl.pEnd_ - pNext_);
    if (held >= n)
        return true;
    std::uint64_t want = std::max<std::uint64_t>(n, BLOCK_BYTES);
    if (impl.knowsSize_)
    {
        const std::uint64_t taken = impl.dataOffset_ + static_cast<std::uint64_t>(impl.pEnd_ - impl.pData_);
        const std::uint64_t left = impl.totalBytes_ > taken ? impl.totalBytes_ - taken : 0;
        // With a known size an impossible request is refused before anything is read or allocated.
        if (n > held + left)
            return false;
        want = std::min(want, held + left);
    }
    // The unread bytes move to the front, then the buffer grows as the source delivers: a
    // look-ahead for a count never holds much more than the input has.
    if (pNext_ != impl.pData_)
    {
        // The offset advances by the bytes dropped from the front, which leaves bytesRead()
        // unchanged by the move.
        impl.dataOffset_ += static_cast<std::uint64_t>(pNext_ - impl.pData_);
        if (held > 0)
            std::memmove(impl.pData_, pNext_, held);
        pNext_ = impl.pData_;
        impl.pEnd_ = impl.pData_ + held;
    }
    std::size_t size = held;
    while (size < want)
    {
        if (size == impl.capacity_)
        {
            // Capacity doubles only once the buffer is full. A request for 1000000 bytes from a
            // source of unknown size goes through 65536, 131072, 262144 and 524288 to 1000000, and
            // stops early if the source ends.
            const std::size_t capacity =
                static_cast<std::size_t>(std::min<std::uint64_t>(want, std::max(BLOCK_BYTES, 2 * impl.capacity_)));
            char* pData = new char[capacity];
            if (size > 0)
                std::memcpy(pData, impl.pData_, size);
            delete[] impl.pData_;
            impl.pData_ = pData;
            impl.capacity_ = capacity;
            pNext_ = pData;
            impl.pEnd_ = pData + size;
        }
        const std::size_t request = static_cast<std::size_t>(std::min<std::uint64_t>(want, impl.capacity_)) - size;
        impl.source_.read(impl.pEnd_, static_cast<std::streamsize>(request));
        const auto got = static_cast<std::size_t>(impl.source_.gcount());
        impl.pEnd_ += got;
        size += got;
        // A short read means the source has no more; the bytes that did arrive stay in the buffer.
        if (got < request)
            break;
    }
    updateFastEnd();
    return size >= n;
}

// Sets the end of the range in which a read may skip the slow path. It must be called again
// whenever the buffer, the failure flag or the report threshold changes.
void PerIstream::updateFastEnd()
{
    const PerIstreamImpl& impl = *pImpl_;
    pFastEnd_ = impl.pEnd_;
    if (impl.failed_)
    {
        // An empty range sends reads of a failed stream to readBytesSlowly, which zeroes their
        // targets.
        pFastEnd_ = pNext_;
    }
    else if (impl.pReporter_)
    {
        // A read that reaches the threshold reports: only reads ending before it are fast.
        const std::uint64_t threshold = impl.reportThreshold_;
        const std::uint64_t end = impl.dataOffset_ + static_cast<std::uint64_t>(impl.pEnd_ - impl.pData_);
        const std::uint64_t here = bytesRead();
        if (threshold <= here + 1)
            pFastEnd_ = pNext_;
        else if (threshold - 1 < end)
            pFastEnd_ = impl.pEnd_ - (end - (threshold - 1));
    }
}

// Without a reporter the fast range ends at the buffer's end, which consuming bytes does not move,
// so there is nothing to update.
void PerIstream::consumed()
{
    if (pImpl_->pReporter_)
    {
        pImpl_->advanceProgress(bytesRead());
        updateFastEnd();
    }
}

// All or nothing: either n bytes are copied and consumed, or the target is zeroed and the stream
// fails. The zeros give callers that check failed() only later, such as readTag and readId, a
// defined value.
bool PerIstream::readBytesSlowly(void* bytes, std::uint32_t n)
{
    if (n == 0)
        return !pImpl_->failed_;
    if (!pImpl_->failed_)
    {
        if (fill(n))
        {
            std::memcpy(bytes, pNext_, n);
            pNext_ += n;
            consumed();
            return true;
        }
        fail("the data end before the item does");
    }
    std::memset(bytes, 0, n);
    return false;
}

bool PerIstream::hasBytes(std::uint64_t n)
{
    return fill(n);
}

// Unlike readBytesSlowly, this treats a short result as normal: it returns the number of bytes
// copied and does not fail the stream.
std::streamsize PerIstream::readSome(char* bytes, std::streamsize n)
{
    if (n <= 0)
        return 0;
    fill(static_cast<std::uint64_t>(n));
    const std::streamsize got = std::min<std::streamsize>(n, pImpl_->pEnd_ - pNext_);
    if (got > 0)
    {
        std::memcpy(bytes, pNext_, static_cast<std::size_t>(got));
        pNext_ += got;
        consumed();
    }
    return got;
}

int PerIstream::peekByte()
{
    if (!fill(1))
        return -1;
    return static_cast<unsigned char>(*pNext_);
}

// The first failure wins. Later ones are usually its consequences, and would replace the position
// and text that tell where the damage began.
void PerIstream::fail(std::string_view message)
{
    if (pImpl_->failed_)
        return;
    pImpl_->failed_ = true;
    // Must follow the setting of failed_, since that flag is what closes the fast range.
    updateFastEnd();
    char where[64];
    std::snprintf(where, sizeof where, "Damaged data at byte %u: ", bytesRead());
    pImpl_->errorText_ = where;
    pImpl_->errorText_.append(message);
    setstate(std::ios::failbit);
    // Saved games and caches are the players' files: a damaged one is a user error.
    BaseUserError& errors = BaseUserError::instance();
    errors.setErrorType(BaseUserError::RECOVERABLE);
    errors.stream() << pImpl_->errorText_ << '\n';
}

bool PerIstream::failed() const
{
    return pImpl_->failed_;
}

const char* PerIstream::errorText() const
{
    return pImpl_->errorText_.c_str();
}

std::uint32_t PerIstream::bytesRead() const
{
    // The count starts at 0 where the source stood when this stream was made; look-ahead held in
    // the buffer is not included.
    return static_cast<std::uint32_t>(pImpl_->dataOffset_ + static_cast<std::uint64_t>(pNext_ - pImpl_->pData_));
}

bool PerIstream::knowsSize() const
{
    return pImpl_->knowsSize_;
}

// For a source of unknown size the result is the 32-bit maximum, so code that needs a real limit
// has to ask knowsSize() first.
std::uint32_t PerIstream::bytesLeft() const
{
    if (!pImpl_->knowsSize_)
        return std::numeric_limits<std::uint32_t>::max();
    const std::uint32_t read = bytesRead();
    return pImpl_->totalBytes_ > read ? pImpl_->totalBytes_ - read : 0;
}

string& PerIstream::scratchText()
{
    return pImpl_->scratch_;
}

void PerIstream::setNextPointerMode(PerPointerMode mode)
{
    // The mode applies to one pointer: readPointerPre takes it and sets SHARED again.
    pImpl_->read_.setNextPointerMode(mode);
}

std::ostream& operator<<(std::ostream& o, const PerIstream& in)
{
    perdebug::start(o, "PerIstream", &in);
    o << "pImpl_ ";
    perdebug::address(o, in.pImpl_) << '\n';
    return perdebug::end(o, "PerIstream", &in);
}

// The read state.

namespace
{
string describeTag(const char* expected, const char* className, unsigned tag)
{
    char text[320];
    // snprintf cuts a text that does not fit, so a long class name shortens the message and cannot
    // overrun the array.
    std::snprintf(text, sizeof text, "expected %s %s, found tag %u", expected, className, tag);
    return text;
}
} // namespace

// keyCache_ has to start zeroed: its null keys match no lookup, because keyIndex returns before
// the cache for a null key.
PersistenceImplementationRead::PersistenceImplementationRead()
    : depth_(0), entries_(1024), entryLimit_(0), idsRead_(0), keyCache_(), rawMode_(0),
      nextPointerMode_(PerPointerMode::SHARED)
{
    fixUps_.setPendingReserve(512);
}

PersistenceImplementationRead::~PersistenceImplementationRead() = default;

void PersistenceImplementationRead::reset()
{
    clearTables();
    fixUps_.clear();
    pending_.clear();
    nextPointerMode_ = PerPointerMode::SHARED;
    pItemPointer_ = pItemObject_ = nullptr;
}

void PersistenceImplementationRead::clearTables()
{
    // The tables keep their storage from one item to the next.
    // Every entry at or beyond entryLimit_ is empty.
    std::memset(static_cast<void*>(entries_.begin()), 0, std::size_t(entryLimit_) * sizeof(Entry));
    entryLimit_ = 0;
    sparse_.clear();
    moreKeys_.clear();
    idsRead_ = 0;
}

void PersistenceImplementationRead::store(void* location, void* address)
{
    // The location holds a pointer of some other type than void*; copying the bytes avoids writing
    // it through the wrong type.
    std::memcpy(location, &address, sizeof address);
}

void PersistenceImplementationRead::openBracket(PerIstream& in)
{
    // Ids are scoped to a top-level item, so the outermost bracket starts with empty tables.
    if (depth_ == 0)
        reset();
    // The depth rises even when the limit is passed or the stream has failed, because the matching
    // closeBracket lowers it regardless.
    ++depth_;
    if (depth_ > PER_MAX_NESTING)
        in.fail("objects are nested too deeply");
}

void PersistenceImplementationRead::closeBracket(PerIstream& in)
{
    if (depth_ == 0)
        return;
    if (--depth_ == 0)
    {
        // Fix-ups come before the item-end actions so that those see forward pointers already set.
        // They need the id tables, which is why these are not cleared here.
        applyFixUps(in);
        // The tables are emptied when the next item opens (or go with the stream).
        fixUps_.clear();
        pending_.clear();
        nextPointerMode_ = PerPointerMode::SHARED;
        runItemEnds(in);
    }
}

void PersistenceImplementationRead::atItemEnd(PerIstream& in, Persistence::ItemEndAction action, void* context)
{
    // Outside an item there is no end to wait for, so the action runs immediately. That also
    // covers an action registered by another while runItemEnds is working, as the depth is 0 by
    // then.
    if (depth_ == 0)
        action(in, context);
    else
        itemEnds_.push_back(ItemEnd{action, context});
}

void PersistenceImplementationRead::atItemEndLast(PerIstream& in, Persistence::ItemEndAction action, void* context)
{
    if (depth_ == 0)
        action(in, context);
    else
        lastItemEnds_.push_back(ItemEnd{action, context});
}

// Nulls the pointer that opened the item, if a pointer did. It takes effect for good from an
// item-end action: readPointerPost stores the created object before it closes the bracket, and
// would overwrite an earlier null.
void PersistenceImplementationRead::clearItemPointer()
{
    if (pItemPointer_)
        store(pItemPointer_, nullptr);
}

void PersistenceImplementationRead::runItemEnds(PerIstream& in)
{
    // An action may read nothing; each runs once, also when the item failed.
    for (ctl_vector<ItemEnd>* pActions : {&itemEnds_, &lastItemEnds_})
    {
        for (std::size_t i = 0; i < pActions->size(); ++i)
        {
            const ItemEnd itemEnd = (*pActions)[i];
            itemEnd.action(in, itemEnd.context);
        }
        pActions->clear();
    }
    pItemPointer_ = pItemObject_ = nullptr;
}

std::uint8_t PersistenceImplementationRead::readTag(PerIstream& in)
{
    std::uint8_t tag = 0;
    in.readBytes(&tag, 1);
    return tag;
}

std::uint32_t PersistenceImplementationRead::readId(PerIstream& in)
{
    // Each number read raises the range of ids that record keeps in the vector, so that range
    // grows with the input consumed. Counts pass through here too.
    ++idsRead_;
    unsigned char bytes[4];
    in.readBytes(bytes, 4);
    // Numbers are little-endian whatever the host: the bytes 2C 01 00 00 give 300.
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// Returns the type's position in keys_ plus 1, with 0 for a null key. Neither keys_ nor the cache
// is cleared between items; clearing just one would leave cached indexes pointing at other types.
std::uint32_t PersistenceImplementationRead::keyIndex(PerTypeKey key)
{
    if (!key)
        return 0;
    // Shifting the 64-bit product by 58 leaves 6 bits, 0 to 63, which is exactly the range of
    // keyCache_.
    const std::size_t h = static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(key) * 0x9E3779B97F4A7C15ull) >> 58);
    if (keyCache_[h].key == key)
        return keyCache_[h].index;
    std::uint32_t index = 0;
    while (index < keys_.size() && keys_[index] != key)
        ++index;
    if (index == keys_.size())
        keys_.push_back(key);
    keyCache_[h] = CachedKey{key, index + 1};
    return index + 1;
}

bool PersistenceImplementationRead::hasKey(const Entry& entry, PerTypeKey typeKey)
{
    const std::uint32_t key = keyIndex(typeKey);
    // A null key matches any object. Since key is not 0 past this test, an unused secondKey of 0
    // cannot match by accident.
    if (key == 0 || entry.key == key || entry.secondKey == key)
        return true;
    for (std::uint32_t link = entry.moreKeys; link != 0; link = moreKeys_[link - 1].next)
        if (moreKeys_[link - 1].key == key)
            return true;
    return false;
}

PersistenceImplementationRead::Entry* PersistenceImplementationRead::find(std::uint32_t id)
{
    // An id below FIRST_ID wraps to a huge index (5 becomes 4294967201) and so falls outside the
    // vector. The entry returned may move when record grows the table; do not keep it across
    // reads.
    const std::uint32_t index = id - FIRST_ID;
    if (index < entryLimit_)
        return entries_[index].address ? &entries_[index] : nullptr;
    if (sparse_.empty())
        return nullptr;
    const auto it = sparse_.find(id);
    return it == sparse_.end() ? nullptr : &it->second;
}

void PersistenceImplementationRead::record(std::uint32_t id, void* address, PerTypeKey key)
{
    // Ids are given in rising order, each new one next to the greatest so far: they index a
    // vector. Ids far beyond the ids read so far (a damaged file) go to a map instead, so
    // that no number taken from the file sizes the vector.
    const std::uint32_t index = id - FIRST_ID;
    Entry* pEntry = nullptr;
    if (index < entryLimit_)
    {
        pEntry = &entries_[index];
    }
    else if (index <= idsRead_ + 1024)
    {
        if (index >= entries_.size())
            entries_.grow(std::max<std::size_t>(2 * entries_.size(), std::size_t(index) + 1));
        // Entries skipped between the old limit and this index are still zero, and their null
        // address makes find report them as absent.
        entryLimit_ = index + 1;
        pEntry = &entries_[index];
    }
    else
    {
        pEntry = &sparse_[id];
    }
    Entry& entry = *pEntry;
    if (!entry.address)
    {
        entry = Entry{address, keyIndex(key), 0, 0, false, false};
        return;
    }
    // An id met again keeps its first address; a second type at that address is remembered.
    if (entry.address != address || hasKey(entry, key))
        return;
    if (!entry.secondKey)
    {
        entry.secondKey = keyIndex(key);
        return;
    }
    // The new link goes in front of the list. If moreKeys_ is empty, a third type is stored as
    // {key, 0} and moreKeys becomes 1; a fourth is {key, 1} and moreKeys becomes 2.
    moreKeys_.push_back(KeyLink{keyIndex(key), entry.moreKeys});
    entry.moreKeys = static_cast<std::uint32_t>(moreKeys_.size());
}

void PersistenceImplementationRead::readObjectPre(PerIstream& in, void* address, const char* className,
                                                  PerTypeKey key)
{
    // Opened before any early return, so that readObjectPost has a bracket to close in each case.
    openBracket(in);
    PendingPointer* pPending = pending_.empty() ? nullptr : &pending_.back();
    // Only the object directly inside the pointer's bracket belongs to it: for a pointer at depth
    // 3 that is the object opening at depth 4. Its base parts and members find awaitingObject
    // already false.
    const bool ownObjectOfPointer = pPending && pPending->awaitingObject && pPending->depth + 1 == depth_;
    if (ownObjectOfPointer)
    {
        pPending->awaitingObject = false;
        // Noted before the failure checks, so readPointerPost can hand even a half-read object to
        // its pointer.
        pPending->pCreated = address;
        if (pPending->depth == 1)
            pItemObject_ = address;
    }
    if (in.failed())
        return;
    const std::uint8_t tag = readTag(in);
    if (in.failed())
        return;
    if (tag != 0)
    {
        in.fail(describeTag("an object of class", className, tag));
        return;
    }
    // In raw mode an object has a tag but no id. It is not recorded, and hasId stays false so that
    // readPointerPost skips the comparison of ids.
    if (rawMode_ > 0)
        return;
    const std::uint32_t id = readId(in);
    if (in.failed())
        return;
    // 0 stands for the null pointer and the other values below FIRST_ID are not valid for objects;
    // record relies on this for its index.
    if (id < 100)
    {
        char text[320];
        std::snprintf(text, sizeof text, "object of class %s has the id %u", className, id);
        in.fail(text);
        return;
    }
    record(id, address, key);
    if (ownObjectOfPointer)
    {
        pPending->hasId = true;
        pPending->createdId = id;
    }
}

void PersistenceImplementationRead::readObjectPost(PerIstream& in, void*, const char*)
{
    closeBracket(in);
}

// Returns false when the caller must itself create and read an object of the declared class (tag
// 3). On true nothing remains but readPointerPost: the pointer has just an id (tag 1), the
// registry has created the object (tag 4), or reading failed.
bool PersistenceImplementationRead::readPointerPre(PerIstream& in, void* location, const char* declaredName,
                                                   PerTypeKey key)
{
    // Taken and reset first, so that pointers inside the object do not inherit the mode.
    const PerPointerMode mode = nextPointerMode_;
    nextPointerMode_ = PerPointerMode::SHARED;
    openBracket(in);
    if (depth_ == 1)
        pItemPointer_ = location;
    // Pushed even on a failed stream, since readPointerPost pops one entry per call. Tag 1 means
    // no object came along, which leads to a null pointer after a failure.
    pending_.push_back(PendingPointer{depth_, 1, mode, false, false, nullptr, 0});
    if (in.failed())
        return true;
    const std::uint8_t tag = readTag(in);
    if (in.failed())
        return true;
    PendingPointer& pending = pending_.back();
    if (mode == PerPointerMode::LINK && (tag == 3 || tag == 4))
    {
        in.fail(string("a back-link to class ") + declaredName + " carries an object");
        return true;
    }
    switch (tag)
    {
    case 1:
        return true;
    case 3:
        pending.tag = 3;
        pending.awaitingObject = true;
        return false;
    case 4:
    {
        if (!readClassName(in))
            return true;
        const PersistenceImplementation::Entry* pEntry =
            Persistence::instance().implementation().entry(className_);
        if (!pEntry)
        {
            in.fail("class \"" + className_ + "\" is not registered");
            return true;
        }
        // The kind function decides whether the named class may be read as the declared type;
        // without one the names must be equal.
        const bool isKind = pEntry->kindFunction ? pEntry->kindFunction(key) : className_ == declaredName;
        if (!isKind)
        {
            in.fail("class \"" + className_ + "\" where class \"" + declaredName + "\" was expected");
            return true;
        }
        // Set before createFunction, whose readObjectPre looks for awaitingObject. Nested pointers
        // push onto pending_ and may move it, and may overwrite className_, so neither is used
        // after the call.
        pending.tag = 4;
        pending.awaitingObject = true;
        pEntry->createFunction(in);
        return true;
    }
    default:
        in.fail(describeTag("a pointer to class", declaredName, tag));
        return true;
    }
}

void PersistenceImplementationRead::readPointerPost(PerIstream& in, void* location, const char* declaredName,
                                                    PerTypeKey key)
{
    if (pending_.empty())
    {
        in.fail("a pointer closes that was never opened");
        store(location, nullptr);
        return;
    }
    const PendingPointer pending = pending_.back();
    pending_.pop_back();
    if (pending.tag == 3 || pending.tag == 4)
    {
        // The object that came with the pointer is the pointer's, even when reading failed
        // on the way: its owner then deletes what was read.
        store(location, pending.pCreated);
        const std::uint32_t id = readId(in);
        if (!in.failed() && pending.pCreated && pending.hasId)
        {
            // The id is written again after the object and must repeat the object's own.
            if (id != pending.createdId)
            {
                char text[320];
                std::snprintf(text, sizeof text, "pointer to class %s has the id %u, its object %u", declaredName,
                              id, pending.createdId);
                in.fail(text);
            }
            else
            {
                Entry* pEntry = find(id);
                // An id met twice keeps its first address, so the entry may describe another
                // object; that one must not be marked as created here.
                if (pEntry && pEntry->address == pending.pCreated)
                {
                    pEntry->createdByPointer = true;
                    pEntry->owned = pEntry->owned || pending.mode == PerPointerMode::OWNED;
                }
            }
        }
    }
    else if (in.failed())
    {
        store(location, nullptr);
    }
    else
    {
        const std::uint32_t id = readId(in);
        if (in.failed())
            store(location, nullptr);
        else
            resolvePointer(in, location, id, declaredName, key, pending.mode);
    }
    // Closed last: for a pointer that is itself the item, this runs the fix-ups, including one
    // resolvePointer has just added.
    closeBracket(in);
}

void PersistenceImplementationRead::readAbstractPointer(PerIstream& in, void* location, const char* declaredName,
                                                        PerTypeKey key)
{
    if (!readPointerPre(in, location, declaredName, key))
    {
        in.fail(string("an object of the abstract class ") + declaredName + " cannot be created");
        // No object will arrive, so pCreated stays null and readPointerPost stores null.
        pending_.back().awaitingObject = false;
    }
    readPointerPost(in, location, declaredName, key);
}

void PersistenceImplementationRead::readReference(PerIstream& in, void* location, const char* declaredName,
                                                  PerTypeKey key)
{
    // A reference is read as SHARED whatever mode was set, and must not leave that mode to the
    // next pointer.
    nextPointerMode_ = PerPointerMode::SHARED;
    store(location, nullptr);
    if (in.failed())
        return;
    const std::uint8_t tag = readTag(in);
    const std::uint32_t id = readId(in);
    if (in.failed())
        return;
    if (tag != 2)
    {
        in.fail(describeTag("a reference to class", declaredName, tag));
        return;
    }
    resolvePointer(in, location, id, declaredName, key, PerPointerMode::SHARED);
}

void PersistenceImplementationRead::resolvePointer(PerIstream& in, void* location, std::uint32_t id,
                                                   const char* declaredName, PerTypeKey key, PerPointerMode mode)
{
    // Null first: each return below that does not store an address leaves a null pointer, also
    // while a fix-up is waiting.
    store(location, nullptr);
    if (id == 0)
        return;
    char text[320];
    Entry* pEntry = find(id);
    if (!pEntry)
    {
        // Only SHARED and LINK pointers may name an object further on. The other modes depend on
        // how the object was created, which is known only once it has been read.
        if (mode != PerPointerMode::SHARED && mode != PerPointerMode::LINK)
        {
            std::snprintf(text, sizeof text, "pointer to class %s names the id %u of no object read so far",
                          declaredName, id);
            in.fail(text);
            return;
        }
        // The fix-up keeps the location and the name by address, so both must stay valid and in
        // place until the item closes.
        fixUps_.push_back(FixUp{location, id, key, declaredName});
        return;
    }
    Entry& entry = *pEntry;
    if (!hasKey(entry, key))
    {
        std::snprintf(text, sizeof text, "pointer to class %s names the id %u of an object of another class",
                      declaredName, id);
        in.fail(text);
        return;
    }
    // A counted pointer may join only an object that a pointer created, not one embedded in
    // another. The flag is set when the creating pointer closes, so it is still false while that
    // object is being read.
    if (mode == PerPointerMode::COUNTED && !entry.createdByPointer)
    {
        std::snprintf(text, sizeof text, "counted pointer to class %s names the id %u of an object not its own",
                      declaredName, id);
        in.fail(text);
        return;
    }
    if (mode == PerPointerMode::OWNED)
    {
        // At most one owner per object: an object read in place or already owned is refused.
        if (!entry.createdByPointer || entry.owned)
        {
            std::snprintf(text, sizeof text, "the object %u of class %s is given a second owner", id, declaredName);
            in.fail(text);
            return;
        }
        entry.owned = true;
    }
    store(location, entry.address);
}

void PersistenceImplementationRead::applyFixUps(PerIstream& in)
{
    // After a failure the waiting pointers keep the null that resolvePointer stored; a failure
    // within the loop leaves the remaining ones null too.
    if (in.failed())
        return;
    for (const FixUp& fixUp : fixUps_)
    {
        const Entry* pEntry = find(fixUp.id);
        char text[320];
        if (!pEntry)
        {
            std::snprintf(text, sizeof text, "pointer to class %s names the id %u, which no object of the item has",
                          fixUp.declaredName, fixUp.id);
            in.fail(text);
            return;
        }
        if (!hasKey((*pEntry), fixUp.key))
        {
            std::snprintf(text, sizeof text, "pointer to class %s names the id %u of an object of another class",
                          fixUp.declaredName, fixUp.id);
            in.fail(text);
            return;
        }
        store(fixUp.location, pEntry->address);
    }
}

void PersistenceImplementationRead::setRawMode(bool on)
{
    // A counter, not a flag, so raw sections can nest; each call with true needs one with false.
    rawMode_ += on ? 1 : -1;
}

void PersistenceImplementationRead::readRaw(PerIstream& in, void* bytes, std::uint32_t n)
{
    in.readBytes(bytes, n);
}

// Reads an element count and checks it before the caller reserves memory by it. minimumBytes is
// the least an element takes in the input, and 0 turns the size checks off. A failure returns 0,
// which is also a valid count, so callers must ask failed().
std::uint32_t PersistenceImplementationRead::readCount(PerIstream& in, std::uint32_t minimumBytes,
                                                       std::uint32_t maximum, const char* what)
{
    const std::uint32_t n = readId(in);
    if (in.failed())
        return 0;
    char text[320];
    if (n > maximum)
    {
        std::snprintf(text, sizeof text, "%s %u is above the limit of %u", what, n, maximum);
        in.fail(text);
        return 0;
    }
    // Dividing avoids overflow: with 100 bytes left and 8 per element, 12 pass and 13 fail, while
    // 536870912 * 8 would wrap to 0 in 32 bits.
    if (minimumBytes > 0 && in.knowsSize() && n > in.bytesLeft() / minimumBytes)
    {
        std::snprintf(text, sizeof text, "%s %u does not fit in the %u bytes left", what, n, in.bytesLeft());
        in.fail(text);
        return 0;
    }
    // A source of unknown size is read ahead until the elements' bytes are there: what the
    // count makes its reader reserve then stays in proportion to the input.
    if (minimumBytes > 0 && !in.knowsSize() && !in.hasBytes(std::uint64_t(n) * minimumBytes))
    {
        std::snprintf(text, sizeof text, "%s %u does not fit in the data left", what, n);
        in.fail(text);
        return 0;
    }
    return n;
}

bool PersistenceImplementationRead::readClassName(PerIstream& in)
{
    const std::uint32_t n = readCount(in, 1, MAX_CLASS_NAME, "class name length");
    if (in.failed())
        return false;
    // readCount has limited n to MAX_CLASS_NAME, so a damaged length cannot make this string
    // large.
    className_.resize(n);
    in.readBytes(className_.data(), n);
    return !in.failed();
}

std::ostream& operator<<(std::ostream& o, const PersistenceImplementationRead& implementation)
{
    perdebug::start(o, "PersistenceImplementationRead", &implementation);
    return perdebug::end(o, "PersistenceImplementationRead", &implementation);
}
