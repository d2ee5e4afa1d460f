#pragma once
// Zeroed memory for the large tables of the streams. Blocks of 2 MiB or more are mapped
// straight from the system (zero pages that cost nothing until touched) and asked for huge
// pages, which the random access of a hash table over a large item needs.

#include <cstddef>

namespace perimpl
{
void* allocateZeroed(std::size_t bytes);
void freeZeroed(void* p, std::size_t bytes);
// A larger block with the first bytes of p (which it frees); mapped blocks move without a copy.
void* growZeroed(void* p, std::size_t bytes, std::size_t newBytes);

template <class T>
class ZeroedArray
{
public:
    explicit ZeroedArray(std::size_t n) : p_(static_cast<T*>(allocateZeroed(n * sizeof(T)))), n_(n) {}
    ~ZeroedArray() { freeZeroed(p_, n_ * sizeof(T)); }
    ZeroedArray(const ZeroedArray&) = delete;
    ZeroedArray& operator=(const ZeroedArray&) = delete;

    void swap(ZeroedArray& other)
    {
        T* p = p_;
        p_ = other.p_;
        other.p_ = p;
        const std::size_t n = n_;
        n_ = other.n_;
        other.n_ = n;
    }

    // More elements, the new ones zero.
    void grow(std::size_t n)
    {
        p_ = static_cast<T*>(growZeroed(p_, n_ * sizeof(T), n * sizeof(T)));
        n_ = n;
    }

    T& operator[](std::size_t i) { return p_[i]; }
    const T& operator[](std::size_t i) const { return p_[i]; }
    std::size_t size() const { return n_; }
    T* begin() { return p_; }
    T* end() { return p_ + n_; }

private:
    T* p_;
    std::size_t n_;
};
} // namespace perimpl
