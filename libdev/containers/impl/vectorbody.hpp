/*
 * Holds a contiguous sequence over a Source base class, which supplies the allocator and the
 * compile-time switches for growth and for a pending reserve. Insertions other than the short path
 * of emplace_back take the pending reserve first. They then build new elements behind the old ones
 * and rotate them into place, or build them in a larger block and relocate the old elements around
 * them; adoptBlock then releases the old block. Positions travel as indexes, because a
 * reallocation invalidates pointers.
 */
#pragma once

// The vector behind the vector templates: begin, end and end of storage over blocks of the
// element type's shared allocator, with the house growth rules:
//  - one element into a full vector: twice the size, or initialCount when empty;
//  - n elements that do not fit: size + max(size, n);
//  - reserve, copy and assignment take exactly what they need; nothing shrinks the storage.
// The minimal kind (exact growth) takes exactly size + n instead and has no pending reserve.

#include "containers/impl/elements.hpp"
#include "containers/sharedallocator.hpp"

#include <algorithm>
#include <compare>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace ctl_impl
{
// Storage from the element type's shared allocator, attached for the vector's whole life,
// with the pending reserve: a capacity taken only at the next insertion.
template <typename T>
class SharedSource
{
protected:
    static constexpr bool exactGrowth = false;
    // Tested with if constexpr, so a Source that sets this to false need not declare
    // pendingReserve_.
    static constexpr bool hasPendingReserve = true;

    SharedSource() : pAllocator_(CtlSharedAllocator::attach<T>()) {}
    // Attaches anew, because each object detaches once in its destructor. VectorBody's move
    // constructor comes through here too, so the pending reserve goes along with a move.
    SharedSource(const SharedSource& other)
        : pAllocator_(CtlSharedAllocator::attach<T>()), pendingReserve_(other.pendingReserve_)
    {
    }
    // The attachment is left alone: each object keeps the one it made, and only the pending count
    // is taken over.
    SharedSource& operator=(const SharedSource& other) noexcept
    {
        pendingReserve_ = other.pendingReserve_;
        return *this;
    }
    // Base classes are destroyed last, so VectorBody has released its block before the allocator
    // is detached.
    ~SharedSource() { CtlSharedAllocator::detach<T>(pAllocator_); }

    CtlSharedAllocator& allocator() const noexcept { return *pAllocator_; }

    CtlSharedAllocator* pAllocator_;
    // 0 means nothing is pending. Another value is a total capacity, not an addition to the size.
    std::uint32_t pendingReserve_ = 0;
};

// Storage from one allocator object per element type, made on first use and kept until the
// program ends (so that vectors destroyed by the exit handlers can still release storage).
template <typename T>
class PermanentSource
{
protected:
    static constexpr bool exactGrowth = true;
    static constexpr bool hasPendingReserve = false;

    static CtlSharedAllocator& allocator()
    {
        // A pointer, because a static object would be destroyed at exit. The language runs this
        // initialisation once per T, even when threads arrive together.
        static CtlSharedAllocator* const pAllocator = new CtlTypedSharedAllocator<T>;
        return *pAllocator;
    }
};

// Elements fill pBegin_ to pEnd_, and raw slots follow up to pEndOfStorage_; all three are null
// while no block is held. Members of Source are reached through this-> because the base depends on
// a template parameter.
template <typename T, typename Source>
class VectorBody : protected Source
{
public:
    using value_type = T;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = T&;
    using const_reference = const T&;
    using pointer = T*;
    using const_pointer = const T*;
    using iterator = T*;
    using const_iterator = const T*;
    using reverse_iterator = std::reverse_iterator<iterator>;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    VectorBody() = default;
    explicit VectorBody(size_type n)
    {
        allocateExactly(n);
        // construct_at without arguments value-initialises, so integers start at 0.
        pEnd_ = constructFill(pBegin_, n, [](T* p) { std::construct_at(p); });
    }
    VectorBody(size_type n, const T& value)
    {
        allocateExactly(n);
        pEnd_ = constructFill(pBegin_, n, [&value](T* p) { std::construct_at(p, value); });
    }
    // A non-empty forward range gets one block of exactly its length; a single-pass range grows as
    // it is read, since its length is unknown.
    template <std::input_iterator It>
    VectorBody(It first, It last)
    {
        assignRange(first, last);
    }
    VectorBody(std::initializer_list<T> values) : VectorBody(values.begin(), values.end()) {}
    // A copy takes exactly the source's size, also when that is 0.
    VectorBody(const VectorBody& other) : Source(other)
    {
        allocateExactly(other.size());
        pEnd_ = constructCopies(pBegin_, other.pBegin_, other.pEnd_);
    }
    // Attaching cannot fail here: the source keeps the allocator object alive.
    VectorBody(VectorBody&& other) noexcept : Source(other)
    {
        stealStorage(other);
    }
    ~VectorBody()
    {
        std::destroy(pBegin_, pEnd_);
        releaseStorage();
    }

    VectorBody& operator=(const VectorBody& other)
    {
        if (this != &other)
        {
            assignRange(other.pBegin_, other.pEnd_);
            // Comes after the elements, so if assigning them throws, this vector keeps its own
            // pending reserve.
            Source::operator=(other);
        }
        return *this;
    }
    VectorBody& operator=(VectorBody&& other) noexcept
    {
        if (this != &other)
        {
            // stealStorage overwrites the pointers without releasing anything, so the elements and
            // the block must go first.
            std::destroy(pBegin_, pEnd_);
            releaseStorage();
            stealStorage(other);
        }
        return *this;
    }
    VectorBody& operator=(std::initializer_list<T> values)
    {
        assignRange(values.begin(), values.end());
        return *this;
    }
    void assign(size_type n, const T& value)
    {
        // value may be an element of this vector, which assignRange would overwrite or destroy;
        // hence the separate copies.
        const VectorBody copies(n, value);
        assignRange(copies.pBegin_, copies.pEnd_);
    }
    template <std::input_iterator It>
    void assign(It first, It last)
    {
        assignRange(first, last);
    }
    void assign(std::initializer_list<T> values) { assignRange(values.begin(), values.end()); }

    // Element access; operator[] is unchecked.
    reference operator[](size_type i) noexcept { return pBegin_[i]; }
    const_reference operator[](size_type i) const noexcept { return pBegin_[i]; }
    reference at(size_type i)
    {
        checkIndex(i);
        return pBegin_[i];
    }
    const_reference at(size_type i) const
    {
        checkIndex(i);
        return pBegin_[i];
    }
    reference front() noexcept { return *pBegin_; }
    const_reference front() const noexcept { return *pBegin_; }
    reference back() noexcept { return pEnd_[-1]; }
    const_reference back() const noexcept { return pEnd_[-1]; }
    T* data() noexcept { return pBegin_; }
    const T* data() const noexcept { return pBegin_; }

    iterator begin() noexcept { return pBegin_; }
    iterator end() noexcept { return pEnd_; }
    const_iterator begin() const noexcept { return pBegin_; }
    const_iterator end() const noexcept { return pEnd_; }
    const_iterator cbegin() const noexcept { return pBegin_; }
    const_iterator cend() const noexcept { return pEnd_; }
    reverse_iterator rbegin() noexcept { return reverse_iterator(end()); }
    reverse_iterator rend() noexcept { return reverse_iterator(begin()); }
    const_reverse_iterator rbegin() const noexcept { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const noexcept { return const_reverse_iterator(begin()); }
    const_reverse_iterator crbegin() const noexcept { return rbegin(); }
    const_reverse_iterator crend() const noexcept { return rend(); }

    bool empty() const noexcept { return pBegin_ == pEnd_; }
    size_type size() const noexcept { return static_cast<size_type>(pEnd_ - pBegin_); }
    size_type capacity() const noexcept { return static_cast<size_type>(pEndOfStorage_ - pBegin_); }
    size_type max_size() const noexcept { return this->allocator().maxCount(); }
    // Takes exactly n when the capacity is below n.
    void reserve(size_type n)
    {
        if (n > max_size())
            throw std::length_error("vector too long");
        // Leaves pendingReserve_ as it is; the next insertion still compares it with the capacity.
        if (capacity() < n)
            reallocateExactly(n);
    }

    void clear() noexcept
    {
        std::destroy(pBegin_, pEnd_);
        pEnd_ = pBegin_;
    }

    void push_back(const T& value) { emplace_back(value); }
    void push_back(T&& value) { emplace_back(std::move(value)); }
    template <typename... Args>
    reference emplace_back(Args&&... args)
    {
        // A pending reserve sends even a vector with free slots to emplaceOne, which takes that
        // capacity first and resets it, so later calls use the short path again.
        if (pEnd_ != pEndOfStorage_ && !hasPendingReserveNow())
        {
            std::construct_at(pEnd_, std::forward<Args>(args)...);
            return *pEnd_++;
        }
        return *emplaceOne(size(), std::forward<Args>(args)...);
    }
    // The vector must not be empty, or pEnd_ would fall below pBegin_.
    void pop_back() noexcept
    {
        --pEnd_;
        std::destroy_at(pEnd_);
    }

    iterator insert(const_iterator where, const T& value) { return emplaceOne(indexOf(where), value); }
    iterator insert(const_iterator where, T&& value) { return emplaceOne(indexOf(where), std::move(value)); }
    template <typename... Args>
    iterator emplace(const_iterator where, Args&&... args)
    {
        return emplaceOne(indexOf(where), std::forward<Args>(args)...);
    }
    iterator insert(const_iterator where, size_type n, const T& value)
    {
        return insertMany(indexOf(where), n, [&value](T* p) { std::construct_at(p, value); });
    }
    template <std::input_iterator It>
    iterator insert(const_iterator where, It first, It last)
    {
        size_type index = indexOf(where);
        if constexpr (std::forward_iterator<It>)
        {
            const auto n = static_cast<size_type>(std::distance(first, last));
            // The lambda holds first by reference, so its copies passed down advance one shared
            // iterator. constructFill calls it once per slot in ascending order, which keeps the
            // order of the range.
            return insertMany(index, n, [&first](T* p) { std::construct_at(p, *first++); });
        }
        else
        {
            const size_type start = index;
            // Each element goes in behind the one before, so the order is kept. If one throws,
            // those already inserted stay.
            for (; first != last; ++first, ++index)
                emplaceOne(index, *first);
            // Computed from the index, since the insertions may have replaced the block.
            return pBegin_ + start;
        }
    }
    iterator insert(const_iterator where, std::initializer_list<T> values)
    {
        return insert(where, values.begin(), values.end());
    }

    iterator erase(const_iterator where) { return erase(where, where + 1); }
    iterator erase(const_iterator first, const_iterator last)
    {
        // Arithmetic from pBegin_ turns the const positions into mutable pointers without a cast.
        T* const pFirst = pBegin_ + (first - pBegin_);
        T* const pLast = pBegin_ + (last - pBegin_);
        // With an empty range, the move below would assign every later element onto itself.
        if (pFirst != pLast)
        {
            // With 5 elements, erasing slots 1 and 2 moves elements 3 and 4 down into them; slots
            // 3 and 4 then hold moved-from elements, which are destroyed.
            T* const pNewEnd = std::move(pLast, pEnd_, pFirst);
            std::destroy(pNewEnd, pEnd_);
            pEnd_ = pNewEnd;
        }
        return pFirst;
    }

    // Growing inserts default or given elements at the end; shrinking erases.
    void resize(size_type n)
    {
        // An unchanged size goes to erase with an empty range, so a pending reserve stays pending.
        if (n <= size())
            erase(pBegin_ + n, pEnd_);
        else
            insertMany(size(), n - size(), [](T* p) { std::construct_at(p); });
    }
    void resize(size_type n, const T& value)
    {
        if (n <= size())
            erase(pBegin_ + n, pEnd_);
        else
            insert(pEnd_, n - size(), value);
    }

    // Blocks change hands without their allocator, which relies on both vectors using the same one
    // for T.
    void swap(VectorBody& other) noexcept
    {
        std::swap(pBegin_, other.pBegin_);
        std::swap(pEnd_, other.pEnd_);
        std::swap(pEndOfStorage_, other.pEndOfStorage_);
        if constexpr (Source::hasPendingReserve)
            std::swap(this->pendingReserve_, other.pendingReserve_);
    }

    friend bool operator==(const VectorBody& a, const VectorBody& b)
    {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
    friend auto operator<=>(const VectorBody& a, const VectorBody& b)
        requires std::three_way_comparable<T>
    {
        return std::lexicographical_compare_three_way(a.begin(), a.end(), b.begin(), b.end());
    }

protected:
    // end() gives size(), which the insertion paths treat as appending. Without a block, the null
    // pointers subtract to 0.
    size_type indexOf(const_iterator where) const noexcept { return static_cast<size_type>(where - pBegin_); }

    bool hasPendingReserveNow() const noexcept
    {
        if constexpr (Source::hasPendingReserve)
            return this->pendingReserve_ != 0;
        else
            return false;
    }

    // Applied before every insertion: takes the pending capacity, then forgets it.
    void applyPendingReserve()
    {
        if constexpr (Source::hasPendingReserve)
        {
            const size_type pending = this->pendingReserve_;
            if (pending != 0)
            {
                if (capacity() < pending)
                    reallocateExactly(pending);
                // Reset only after the reallocation, so if that throws, the next insertion tries
                // again.
                this->pendingReserve_ = 0;
            }
        }
    }

private:
    void checkIndex(size_type i) const
    {
        if (i >= size())
            throw std::out_of_range("vector index out of range");
    }

    // Capacity for n more elements. With 6 elements, one more gives 12, a group of 2 gives 6 + 6 =
    // 12 and a group of 10 gives 6 + 10 = 16; exact growth gives 7, 8 and 16.
    size_type grownCapacity(size_type n, bool single) const
    {
        const size_type count = size();
        const size_type most = max_size();
        // Subtracting avoids an overflow in count + n. It also keeps the lower bound of the clamp
        // below at or under the upper one, as std::clamp requires.
        if (n > most - count)
            throw std::length_error("vector too long");
        size_type grown;
        if constexpr (Source::exactGrowth)
            grown = count + n;
        else if (single)
            grown = count ? 2 * count : this->allocator().initialCount();
        else
            grown = count + std::max(count, n);
        // Growth stops at the maximum but still covers the request: with a maximum of 10 and 6
        // elements, one more gets 10 instead of 12.
        return std::clamp(grown, count + n, most);
    }

    T* allocateBlock(size_type n) { return static_cast<T*>(this->allocator().allocate(n)); }

    // Only for a vector without a block, as the pointers are overwritten. It leaves n raw slots
    // and size 0; the caller sets pEnd_ once the elements are built.
    void allocateExactly(size_type n)
    {
        if (n > max_size())
            throw std::length_error("vector too long");
        pBegin_ = pEnd_ = allocateBlock(n);
        pEndOfStorage_ = pBegin_ + n;
    }

    // Releases memory only, so the elements must be destroyed first. The null pointers make a
    // further call do nothing.
    void releaseStorage() noexcept
    {
        if (pBegin_)
            this->allocator().deallocate(pBegin_);
        pBegin_ = pEnd_ = pEndOfStorage_ = nullptr;
    }

    // This vector must hold no block. other becomes empty but keeps its pending reserve, which is
    // copied, not exchanged.
    void stealStorage(VectorBody& other) noexcept
    {
        pBegin_ = std::exchange(other.pBegin_, nullptr);
        pEnd_ = std::exchange(other.pEnd_, nullptr);
        pEndOfStorage_ = std::exchange(other.pEndOfStorage_, nullptr);
        if constexpr (Source::hasPendingReserve)
            this->pendingReserve_ = other.pendingReserve_;
    }

    // The old block must hold no live elements, since only its memory is released here. count is
    // passed in because size() would still describe the old block.
    void adoptBlock(T* pBlock, size_type count, size_type capacity) noexcept
    {
        if (pBegin_)
            this->allocator().deallocate(pBegin_);
        pBegin_ = pBlock;
        pEnd_ = pBlock + count;
        pEndOfStorage_ = pBlock + capacity;
    }

    // n must be at least size(); both callers ensure this by calling only when the capacity is
    // below n.
    void reallocateExactly(size_type n)
    {
        T* const pBlock = allocateBlock(n);
        const size_type count = size();
        try
        {
            // On a throw, relocate has destroyed what it built and left the sources alive, so only
            // the new block needs releasing and the vector goes on with the old one.
            relocate(pBegin_, pEnd_, pBlock);
        }
        catch (...)
        {
            this->allocator().deallocate(pBlock);
            throw;
        }
        adoptBlock(pBlock, count, n);
    }

    // Builds n elements upwards from p and returns the slot after the last. If one throws, those
    // already built are destroyed, leaving callers only the memory to deal with.
    template <typename Construct>
    static T* constructFill(T* p, size_type n, Construct construct)
    {
        T* const first = p;
        try
        {
            for (; n != 0; --n, ++p)
                construct(p);
        }
        catch (...)
        {
            std::destroy(first, p);
            throw;
        }
        return p;
    }

    template <typename It>
    static T* constructCopies(T* p, It first, It last)
    {
        T* const start = p;
        try
        {
            for (; first != last; ++first, ++p)
                std::construct_at(p, *first);
        }
        catch (...)
        {
            std::destroy(start, p);
            throw;
        }
        return p;
    }

    template <typename It>
    void assignRange(It first, It last)
    {
        if constexpr (std::forward_iterator<It>)
        {
            const auto n = static_cast<size_type>(std::distance(first, last));
            if (capacity() < n)
            {
                // Releases everything and takes exactly the new size.
                VectorBody fresh;
                // fresh owns the new block while the copies are built. If one throws, its
                // destructor releases the block and this vector still has its old elements.
                fresh.allocateExactly(n);
                fresh.pEnd_ = constructCopies(fresh.pBegin_, first, last);
                std::destroy(pBegin_, pEnd_);
                releaseStorage();
                // Nulling fresh's pointers stops its destructor from destroying what now belongs
                // here. The pending reserve of this vector is not touched.
                pBegin_ = std::exchange(fresh.pBegin_, nullptr);
                pEnd_ = std::exchange(fresh.pEnd_, nullptr);
                pEndOfStorage_ = std::exchange(fresh.pEndOfStorage_, nullptr);
                return;
            }
            // Going from 5 elements to 3 assigns three and destroys two; going from 3 to 5 assigns
            // three and constructs two in the raw slots.
            T* p = pBegin_;
            for (; first != last && p != pEnd_; ++first, ++p)
                *p = *first;
            if (p != pEnd_)
            {
                std::destroy(p, pEnd_);
                pEnd_ = p;
            }
            else
            {
                pEnd_ = constructCopies(pEnd_, first, last);
            }
        }
        else
        {
            // Keeps the block for reuse. A single-pass range cannot be counted, so its elements
            // are appended one by one.
            clear();
            for (; first != last; ++first)
                emplaceOne(size(), *first);
        }
    }

    // One new element at index: constructed before anything moves, so that an argument that
    // refers to an element of this vector stays valid.
    template <typename... Args>
    T* emplaceOne(size_type index, Args&&... args)
    {
        // May replace the block, so pointers such as pWhere are computed only afterwards.
        applyPendingReserve();
        if (pEnd_ != pEndOfStorage_)
        {
            std::construct_at(pEnd_, std::forward<Args>(args)...);
            // Advances only after construction, so a throwing constructor leaves the size as it
            // was.
            ++pEnd_;
            T* const pWhere = pBegin_ + index;
            // An appended element is already in place. Otherwise it rotates in: a b c with x added
            // at index 1 becomes a x b c.
            if (pWhere != pEnd_ - 1)
                std::rotate(pWhere, pEnd_ - 1, pEnd_);
            return pWhere;
        }
        const size_type count = size();
        const size_type newCapacity = grownCapacity(1, true);
        T* const pBlock = allocateBlock(newCapacity);
        try
        {
            // Built in its final slot while the old block is untouched, so a throw costs only the
            // new block.
            std::construct_at(pBlock + index, std::forward<Args>(args)...);
        }
        catch (...)
        {
            this->allocator().deallocate(pBlock);
            throw;
        }
        // Stands outside the try because moveAround releases or adopts pBlock itself when it
        // throws; the handler above would release it a second time.
        moveAround(pBlock, index, 1, newCapacity);
        adoptBlock(pBlock, count + 1, newCapacity);
        return pBegin_ + index;
    }

    template <typename Construct>
    T* insertMany(size_type index, size_type n, Construct construct)
    {
        // Comes before the test for 0, so inserting an empty forward range also takes the pending
        // capacity.
        applyPendingReserve();
        if (n == 0)
            return pBegin_ + index;
        const size_type count = size();
        // Compares free slots, which avoids an overflow in count + n.
        if (capacity() - count >= n)
        {
            // pEnd_ changes only if all n were built. The rotation then turns a b c d x y with
            // index 1 into a x y b c d.
            pEnd_ = constructFill(pEnd_, n, construct);
            T* const pWhere = pBegin_ + index;
            std::rotate(pWhere, pBegin_ + count, pEnd_);
            return pWhere;
        }
        const size_type newCapacity = grownCapacity(n, false);
        T* const pBlock = allocateBlock(newCapacity);
        try
        {
            constructFill(pBlock + index, n, construct);
        }
        catch (...)
        {
            this->allocator().deallocate(pBlock);
            throw;
        }
        moveAround(pBlock, index, n, newCapacity);
        adoptBlock(pBlock, count + n, newCapacity);
        return pBegin_ + index;
    }

    // Moves the old elements into a new block around n new ones already built at index.
    void moveAround(T* pBlock, size_type index, size_type n, size_type newCapacity)
    {
        try
        {
            // If this throws, the old block still holds all its elements, so the handler drops
            // only the new ones and their block.
            relocate(pBegin_, pBegin_ + index, pBlock);
        }
        catch (...)
        {
            std::destroy(pBlock + index, pBlock + index + n);
            this->allocator().deallocate(pBlock);
            throw;
        }
        try
        {
            // The tail lands behind the new elements: with 10 elements, index 4 and n 2, old slots
            // 4 to 9 go to new slots 6 to 11.
            relocate(pBegin_ + index, pEnd_, pBlock + index + n);
        }
        catch (...)
        {
            // The head has moved already: keep the new block and lose the tail.
            std::destroy(pBegin_ + index, pEnd_);
            // In that example the vector continues with 4 + 2 = 6 elements in the new block, and
            // the old block is released.
            adoptBlock(pBlock, index + n, newCapacity);
            throw;
        }
    }

    T* pBegin_ = nullptr;
    T* pEnd_ = nullptr;
    T* pEndOfStorage_ = nullptr;
};
} // namespace ctl_impl
