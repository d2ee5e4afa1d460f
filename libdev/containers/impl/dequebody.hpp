/*
 * Keeps a double-ended sequence by moving two iterators, start_ and finish_, over a table of block
 * pointers: insertions at the ends step them outwards, pops step them inwards and release blocks
 * left empty. Everything rests on one rule: finish_ points at an unused slot inside an allocated
 * block, not one past a block, so iterators can cross blocks without a check. Inserting inside the
 * sequence adds at an end and rotates; erasing moves elements over the gap and pops. Storage is
 * taken lazily, so a new or moved-from deque has null pointers and works as an empty one.
 */
#pragma once

// The deque behind ctl_deque, over the element type's shared allocator:
//  - elements live in blocks of initialCount elements, each taken with allocate;
//  - the table of block pointers is taken with allocateWords, first initialWordCount
//    (1,024) entries with the first block at entry 512, made at the first insertion;
//  - when the end of the table that needs a new block is in use, the table is replaced by
//    one of twice the entries in use, into which those entries are copied a quarter of the
//    way in from the end that grew (so that a quarter of it is free there).
// Elements never move when blocks are added; inserting or erasing inside the deque moves
// the elements on the side nearer its end.

#include "containers/sharedallocator.hpp"

#include <algorithm>
#include <compare>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace ctl_impl
{
// Elements per block: the shared allocator's initialCount, known here at compile time.
template <typename T>
constexpr std::ptrdiff_t dequeBlockCount() noexcept
{
    // A 24-byte element gives 4096 / 24 = 170 per block. An element above 4,096 bytes gets a block
    // of its own, where the division would give 0 and leave blocks without slots.
    return sizeof(T) > 4096 ? 1 : static_cast<std::ptrdiff_t>(4096 / sizeof(T));
}

// A slot pointer with the bounds of its block and the table entry naming that block. The entry
// address goes stale when replaceMap releases the table, so iterators must not be kept across
// insertions at the ends, whereas pointers to elements stay good.
template <typename T, typename Value>
class DequeIterator
{
public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = std::remove_const_t<Value>;
    using difference_type = std::ptrdiff_t;
    using pointer = Value*;
    using reference = Value&;

    static constexpr difference_type blockCount = dequeBlockCount<T>();

    DequeIterator() noexcept = default;
    // pCurrent must lie in the block that *pNode names; the bounds are read from the table and not
    // compared with it.
    DequeIterator(T* pCurrent, T** pNode) noexcept : pCurrent_(pCurrent), pNode_(pNode)
    {
        if (pNode)
            setNode(pNode);
    }
    // A mutable iterator converts to a const one.
    template <typename Other>
        requires(std::is_const_v<Value> && std::is_same_v<const Other, Value>)
    DequeIterator(const DequeIterator<T, Other>& other) noexcept
        : pCurrent_(other.pCurrent_), pFirst_(other.pFirst_), pLast_(other.pLast_), pNode_(other.pNode_)
    {
    }

    reference operator*() const noexcept { return *pCurrent_; }
    pointer operator->() const noexcept { return pCurrent_; }
    reference operator[](difference_type n) const noexcept { return *(*this + n); }

    DequeIterator& operator++() noexcept
    {
        // Leaving the last slot goes straight to the next block, so pCurrent_ does not rest on
        // pLast_. The next table entry can be read because finish_ lies beyond each element, in an
        // allocated block.
        if (++pCurrent_ == pLast_)
        {
            setNode(pNode_ + 1);
            pCurrent_ = pFirst_;
        }
        return *this;
    }
    DequeIterator operator++(int) noexcept
    {
        DequeIterator old(*this);
        ++*this;
        return old;
    }
    DequeIterator& operator--() noexcept
    {
        // From a first slot, the step goes to pLast_ of the previous block and the shared
        // decrement lands on its last slot. begin() must not be decremented, as the entry before
        // it holds no block in use.
        if (pCurrent_ == pFirst_)
        {
            setNode(pNode_ - 1);
            pCurrent_ = pLast_;
        }
        --pCurrent_;
        return *this;
    }
    DequeIterator operator--(int) noexcept
    {
        DequeIterator old(*this);
        --*this;
        return old;
    }
    DequeIterator& operator+=(difference_type n) noexcept
    {
        // Counted from the start of the current block: with 512 slots, slot 510 plus 5 is offset
        // 515, outside 0 to 511.
        const difference_type offset = n + (pCurrent_ - pFirst_);
        if (offset >= 0 && offset < blockCount)
        {
            pCurrent_ += n;
        }
        else
        {
            // Rounds down for negative offsets too, where plain division rounds toward zero. With
            // 512 slots, 515 gives block +1, slot 3; -1 gives block -1, slot 511; -512 gives -(511
            // / 512) - 1 = -1, slot 0; -513 gives block -2, slot 511.
            const difference_type nodeOffset = offset > 0 ? offset / blockCount : -((-offset - 1) / blockCount) - 1;
            // Reads the target's table entry, so the target must lie between begin() and end(),
            // even if it is not dereferenced.
            setNode(pNode_ + nodeOffset);
            pCurrent_ = pFirst_ + (offset - nodeOffset * blockCount);
        }
        return *this;
    }
    DequeIterator& operator-=(difference_type n) noexcept { return *this += -n; }
    friend DequeIterator operator+(DequeIterator it, difference_type n) noexcept { return it += n; }
    friend DequeIterator operator+(difference_type n, DequeIterator it) noexcept { return it += n; }
    friend DequeIterator operator-(DequeIterator it, difference_type n) noexcept { return it -= n; }

    template <typename Other>
    difference_type operator-(const DequeIterator<T, Other>& other) const noexcept
    {
        // Also covers two default iterators, whose null pointers subtract to 0; size() depends on
        // this before a table exists.
        if (pNode_ == other.pNode_)
            return pCurrent_ - other.pCurrent_;
        // Whole blocks between the two, plus the slots before this position, plus those from other
        // to its block's end. With 512 slots, slot 3 of the block after other's slot 510 gives 0 +
        // 3 + 2 = 5; the reverse gives -1024 + 510 + 509 = -5.
        return blockCount * (pNode_ - other.pNode_ - 1) + (pCurrent_ - pFirst_) + (other.pLast_ - other.pCurrent_);
    }
    template <typename Other>
    bool operator==(const DequeIterator<T, Other>& other) const noexcept
    {
        return pCurrent_ == other.pCurrent_;
    }
    template <typename Other>
    std::strong_ordering operator<=>(const DequeIterator<T, Other>& other) const noexcept
    {
        // Blocks lie at unrelated addresses, so table entries decide first and slot addresses
        // count only within one block. Both iterators must belong to the same deque.
        if (pNode_ != other.pNode_)
            return pNode_ <=> other.pNode_;
        return pCurrent_ <=> other.pCurrent_;
    }

private:
    template <typename, typename>
    friend class DequeIterator;
    template <typename>
    friend class DequeBody;

    // Leaves pCurrent_ alone. Callers set it themselves, and replaceMap relies on being able to
    // put the old slot back.
    void setNode(T** pNode) noexcept
    {
        pNode_ = pNode;
        pFirst_ = *pNode;
        pLast_ = pFirst_ + blockCount;
    }

    T* pCurrent_ = nullptr;
    T* pFirst_ = nullptr;
    T* pLast_ = nullptr;
    T** pNode_ = nullptr;
};

// Once a table exists, the entries from start_'s to finish_'s each hold an allocated block, at
// least one; entries outside that span may hold leftovers and must not be read. start_ equal to
// finish_ means empty, though one block is still held.
template <typename T>
class DequeBody
{
public:
    using value_type = T;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = T&;
    using const_reference = const T&;
    using pointer = T*;
    using const_pointer = const T*;
    using iterator = DequeIterator<T, T>;
    using const_iterator = DequeIterator<T, const T>;
    using reverse_iterator = std::reverse_iterator<iterator>;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    static constexpr difference_type blockCount = dequeBlockCount<T>();

    // Takes no storage. The other constructors, except the move constructor, delegate here
    // directly or through another, so the destructor runs if filling the deque throws.
    DequeBody() : pAllocator_(CtlSharedAllocator::attach<T>()) {}
    explicit DequeBody(size_type n) : DequeBody() { resize(n); }
    DequeBody(size_type n, const T& value) : DequeBody() { resize(n, value); }
    // The constraint keeps integers out: DequeBody<int>(3, 7) picks the count and value
    // constructor and holds three sevens.
    template <std::input_iterator It>
    DequeBody(It first, It last) : DequeBody()
    {
        appendRange(first, last);
    }
    DequeBody(std::initializer_list<T> values) : DequeBody(values.begin(), values.end()) {}
    DequeBody(const DequeBody& other) : DequeBody() { appendRange(other.begin(), other.end()); }
    // Attaching cannot fail here: the source keeps the allocator object alive.
    DequeBody(DequeBody&& other) noexcept : pAllocator_(CtlSharedAllocator::attach<T>()) { steal(other); }
    ~DequeBody()
    {
        // Has to come before detach, since it hands elements' blocks and the table back through
        // pAllocator_.
        releaseAll();
        CtlSharedAllocator::detach<T>(pAllocator_);
    }

    DequeBody& operator=(const DequeBody& other)
    {
        if (this != &other)
            assignRange(other.begin(), other.end());
        return *this;
    }
    DequeBody& operator=(DequeBody&& other) noexcept
    {
        if (this != &other)
        {
            // steal overwrites the pointers unseen, so the storage held here must be released
            // first.
            releaseAll();
            steal(other);
        }
        return *this;
    }
    DequeBody& operator=(std::initializer_list<T> values)
    {
        assignRange(values.begin(), values.end());
        return *this;
    }
    void assign(size_type n, const T& value)
    {
        // value may be an element of this deque, which assignRange would overwrite while still
        // reading it; hence the separate copies.
        const DequeBody copies(n, value);
        assignRange(copies.begin(), copies.end());
    }
    template <std::input_iterator It>
    void assign(It first, It last)
    {
        assignRange(first, last);
    }

    reference operator[](size_type i) noexcept { return start_[static_cast<difference_type>(i)]; }
    const_reference operator[](size_type i) const noexcept { return start_[static_cast<difference_type>(i)]; }
    reference at(size_type i)
    {
        checkIndex(i);
        return (*this)[i];
    }
    const_reference at(size_type i) const
    {
        checkIndex(i);
        return (*this)[i];
    }
    reference front() noexcept { return *start_; }
    const_reference front() const noexcept { return *start_; }
    reference back() noexcept { return *(finish_ - 1); }
    const_reference back() const noexcept { return *(finish_ - 1); }

    iterator begin() noexcept { return start_; }
    iterator end() noexcept { return finish_; }
    const_iterator begin() const noexcept { return start_; }
    const_iterator end() const noexcept { return finish_; }
    const_iterator cbegin() const noexcept { return start_; }
    const_iterator cend() const noexcept { return finish_; }
    reverse_iterator rbegin() noexcept { return reverse_iterator(end()); }
    reverse_iterator rend() noexcept { return reverse_iterator(begin()); }
    const_reverse_iterator rbegin() const noexcept { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const noexcept { return const_reverse_iterator(begin()); }

    bool empty() const noexcept { return start_ == finish_; }
    size_type size() const noexcept { return static_cast<size_type>(finish_ - start_); }
    size_type max_size() const noexcept { return pAllocator_->maxCount(); }

    void push_back(const T& value) { emplace_back(value); }
    void push_back(T&& value) { emplace_back(std::move(value)); }
    void push_front(const T& value) { emplace_front(value); }
    void push_front(T&& value) { emplace_front(std::move(value)); }

    template <typename... Args>
    reference emplace_back(Args&&... args)
    {
        // If construction throws after this, the deque is still empty but keeps its table and
        // first block.
        if (!pMap_)
            makeMap();
        // The last slot takes the longer path, because finish_ needs an allocated block to move
        // into. With 512 slots, filling slot 511 brings the next block along.
        if (finish_.pCurrent_ != finish_.pLast_ - 1)
        {
            std::construct_at(finish_.pCurrent_, std::forward<Args>(args)...);
            return *finish_.pCurrent_++;
        }
        if (finish_.pNode_ + 1 == pMap_ + mapEntries_)
            replaceMap(false);
        // finish_ moves only once the element exists, so a throw leaves the sequence unchanged.
        // The entry written here then lies outside the span in use and is overwritten when the
        // back grows again.
        finish_.pNode_[1] = allocateBlock();
        try
        {
            std::construct_at(finish_.pCurrent_, std::forward<Args>(args)...);
        }
        catch (...)
        {
            pAllocator_->deallocate(finish_.pNode_[1]);
            throw;
        }
        T* const pBuilt = finish_.pCurrent_;
        finish_.setNode(finish_.pNode_ + 1);
        finish_.pCurrent_ = finish_.pFirst_;
        return *pBuilt;
    }

    template <typename... Args>
    reference emplace_front(Args&&... args)
    {
        if (!pMap_)
            makeMap();
        // start_ sits on an element, so a block is needed when that is a first slot. The first
        // insertion at the front of a new deque also needs one, as makeMap puts start_ on slot 0.
        if (start_.pCurrent_ != start_.pFirst_)
        {
            std::construct_at(start_.pCurrent_ - 1, std::forward<Args>(args)...);
            return *--start_.pCurrent_;
        }
        if (start_.pNode_ == pMap_)
            replaceMap(true);
        T* const pBlock = allocateBlock();
        try
        {
            std::construct_at(pBlock + blockCount - 1, std::forward<Args>(args)...);
        }
        catch (...)
        {
            pAllocator_->deallocate(pBlock);
            throw;
        }
        // Table and start_ change only after construction, so a throw above leaves the elements as
        // they were.
        start_.pNode_[-1] = pBlock;
        start_.setNode(start_.pNode_ - 1);
        start_.pCurrent_ = start_.pLast_ - 1;
        return *start_.pCurrent_;
    }

    void pop_back() noexcept
    {
        // finish_ on a first slot means its block holds no elements, so it is released. The deque
        // must not be empty.
        if (finish_.pCurrent_ == finish_.pFirst_)
        {
            pAllocator_->deallocate(finish_.pFirst_);
            finish_.setNode(finish_.pNode_ - 1);
            finish_.pCurrent_ = finish_.pLast_;
        }
        --finish_.pCurrent_;
        std::destroy_at(finish_.pCurrent_);
    }

    void pop_front() noexcept
    {
        std::destroy_at(start_.pCurrent_);
        // The block has just lost its last element. The next entry holds a block even if the deque
        // is now empty, because finish_ lies there or further on.
        if (start_.pCurrent_ == start_.pLast_ - 1)
        {
            pAllocator_->deallocate(start_.pFirst_);
            start_.setNode(start_.pNode_ + 1);
            start_.pCurrent_ = start_.pFirst_;
        }
        else
        {
            ++start_.pCurrent_;
        }
    }

    template <typename... Args>
    iterator emplace(const_iterator where, Args&&... args)
    {
        // Kept as an index, since the insertion may replace the table where points into.
        const difference_type index = where - cbegin();
        // The new element is built at the nearer end and rotated into place. With 10 elements,
        // index 3 rotates the first 4 and index 7 the last 4. An empty deque takes the back
        // branch.
        if (index < static_cast<difference_type>(size() / 2))
        {
            emplace_front(std::forward<Args>(args)...);
            std::rotate(begin(), begin() + 1, begin() + index + 1);
        }
        else
        {
            emplace_back(std::forward<Args>(args)...);
            std::rotate(begin() + index, end() - 1, end());
        }
        return begin() + index;
    }
    iterator insert(const_iterator where, const T& value) { return emplace(where, value); }
    iterator insert(const_iterator where, T&& value) { return emplace(where, std::move(value)); }
    // value may refer to an element of this deque: new blocks move nothing, and the rotation
    // starts after the last copy.
    iterator insert(const_iterator where, size_type n, const T& value)
    {
        return insertAtBackAndRotate(where, [&] {
            for (size_type i = 0; i < n; ++i)
                emplace_back(value);
        });
    }
    template <std::input_iterator It>
    iterator insert(const_iterator where, It first, It last)
    {
        return insertAtBackAndRotate(where, [&] { appendRange(first, last); });
    }
    iterator insert(const_iterator where, std::initializer_list<T> values)
    {
        return insert(where, values.begin(), values.end());
    }

    iterator erase(const_iterator where) { return erase(where, where + 1); }
    iterator erase(const_iterator first, const_iterator last)
    {
        const difference_type index = first - cbegin();
        const difference_type n = last - first;
        if (n == 0)
            return begin() + index;
        const iterator pFirst = begin() + index;
        const iterator pLast = pFirst + n;
        // Closes the gap from the shorter side. With 10 elements, erasing 2 at index 2 leaves 2
        // before and 6 after, so the front pair moves up and two fronts are popped; at index 6 the
        // last pair moves down instead.
        if (index < static_cast<difference_type>(size()) - index - n)
        {
            std::move_backward(begin(), pFirst, pLast);
            for (difference_type i = 0; i < n; ++i)
                pop_front();
        }
        else
        {
            std::move(pLast, end(), pFirst);
            for (difference_type i = 0; i < n; ++i)
                pop_back();
        }
        return begin() + index;
    }

    // Keeps the table and the block start_ is in; releaseAll depends on exactly that one block
    // being left.
    void clear() noexcept
    {
        while (!empty())
            pop_back();
    }
    void resize(size_type n)
    {
        while (size() > n)
            pop_back();
        while (size() < n)
            emplace_back();
    }
    void resize(size_type n, const T& value)
    {
        while (size() > n)
            pop_back();
        while (size() < n)
            emplace_back(value);
    }

    // The allocator pointers stay put although the blocks change hands, which relies on deques of
    // the same T sharing one allocator.
    void swap(DequeBody& other) noexcept
    {
        std::swap(pMap_, other.pMap_);
        std::swap(mapEntries_, other.mapEntries_);
        std::swap(start_, other.start_);
        std::swap(finish_, other.finish_);
    }

    friend bool operator==(const DequeBody& a, const DequeBody& b)
    {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
    }
    friend auto operator<=>(const DequeBody& a, const DequeBody& b)
        requires std::three_way_comparable<T>
    {
        return std::lexicographical_compare_three_way(a.begin(), a.end(), b.begin(), b.end());
    }

    // The block table, for the storage tests: its entries and the entries in use.
    size_type tableEntries() const noexcept { return mapEntries_; }
    size_type blocksInUse() const noexcept { return pMap_ ? static_cast<size_type>(finish_.pNode_ - start_.pNode_ + 1) : 0; }
    size_type firstBlockEntry() const noexcept { return pMap_ ? static_cast<size_type>(start_.pNode_ - pMap_) : 0; }

private:
    void checkIndex(size_type i) const
    {
        if (i >= size())
            throw std::out_of_range("deque index out of range");
    }

    T* allocateBlock() { return static_cast<T*>(pAllocator_->allocate(static_cast<size_type>(blockCount))); }

    // The middle entry leaves room both ways: of 1,024 entries, 512 are free before the first
    // block and 511 after it. Members are set only when both allocations have succeeded.
    void makeMap()
    {
        const size_type entries = pAllocator_->initialWordCount();
        T** const pMap = static_cast<T**>(pAllocator_->allocateWords(entries));
        T** const pNode = pMap + entries / 2;
        try
        {
            *pNode = allocateBlock();
        }
        catch (...)
        {
            pAllocator_->deallocateWords(pMap);
            throw;
        }
        pMap_ = pMap;
        mapEntries_ = entries;
        start_ = iterator(*pNode, pNode);
        finish_ = start_;
    }

    // Replaces a table whose end is in use: twice the entries in use, those copied so that a
    // quarter of the new table is free at the end that grows.
    void replaceMap(bool atFront)
    {
        const size_type inUse = static_cast<size_type>(finish_.pNode_ - start_.pNode_ + 1);
        // Based on the entries in use, not the old table size, so the table can also shrink: a
        // deque used as a queue may reach the table's end with one block and get 2 entries.
        const size_type entries = 2 * inUse;
        // Rounds in favour of the growing end, so an entry is free there even for one block. Three
        // blocks in 6 entries start at 2 for the front and at 1 for the back, leaving 2 free at
        // that end either way.
        const size_type offset = atFront ? inUse - inUse / 2 : inUse / 2;
        // Taken before the old table is released, so a failed allocation changes nothing.
        T** const pMap = static_cast<T**>(pAllocator_->allocateWords(entries));
        std::copy(start_.pNode_, finish_.pNode_ + 1, pMap + offset);
        pAllocator_->deallocateWords(pMap_);
        pMap_ = pMap;
        mapEntries_ = entries;
        T* const pStart = start_.pCurrent_;
        T* const pFinish = finish_.pCurrent_;
        start_.setNode(pMap + offset);
        start_.pCurrent_ = pStart;
        finish_.setNode(pMap + offset + inUse - 1);
        finish_.pCurrent_ = pFinish;
    }

    // Appends the new elements, then turns them into place: no element is overwritten
    // before all new ones are built.
    template <typename Append>
    iterator insertAtBackAndRotate(const_iterator where, Append append)
    {
        const difference_type index = where - cbegin();
        const size_type oldSize = size();
        try
        {
            append();
        }
        catch (...)
        {
            // The new elements are still behind the old ones here, so popping removes just those.
            while (size() > oldSize)
                pop_back();
            throw;
        }
        // Turns the whole tail whatever the index: a b c d with x y appended and index 1 becomes a
        // x y b c d. If nothing was appended, nothing moves.
        std::rotate(begin() + index, begin() + static_cast<difference_type>(oldSize), end());
        return begin() + index;
    }

    template <typename It>
    void appendRange(It first, It last)
    {
        for (; first != last; ++first)
            emplace_back(*first);
    }

    // Assigns over existing elements, then erases the surplus or appends the rest. The range is
    // walked once, so single-pass iterators work.
    template <typename It>
    void assignRange(It first, It last)
    {
        iterator p = begin();
        for (; first != last && p != end(); ++first, ++p)
            *p = *first;
        if (p != end())
            erase(p, end());
        else
            appendRange(first, last);
    }

    void releaseAll() noexcept
    {
        if (!pMap_)
            return;
        clear();
        pAllocator_->deallocate(start_.pFirst_);
        pAllocator_->deallocateWords(pMap_);
        // The null state lets a later insertion make a new table and a second call return at once.
        pMap_ = nullptr;
        mapEntries_ = 0;
        start_ = finish_ = iterator();
    }

    // This deque must hold no storage, as its pointers are overwritten. other keeps its own
    // allocator and can be filled again.
    void steal(DequeBody& other) noexcept
    {
        pMap_ = std::exchange(other.pMap_, nullptr);
        mapEntries_ = std::exchange(other.mapEntries_, 0);
        start_ = std::exchange(other.start_, iterator());
        finish_ = std::exchange(other.finish_, iterator());
    }

    CtlSharedAllocator* pAllocator_;
    T** pMap_ = nullptr;
    size_type mapEntries_ = 0;
    iterator start_;
    iterator finish_;
};
} // namespace ctl_impl
