#pragma once
// Counted objects of the graphics layer and a holder for them.
//
// Every object the layer hands out (the graphics system, devices, buffers, textures, surfaces,
// fonts) starts with one reference, owned by the caller; release drops one and deletes the
// object at zero. Resources keep their device alive.

#include <atomic>
#include <cstdint>
#include <utility>

namespace platform::gfx
{

class Unknown
{
public:
    Unknown(const Unknown&) = delete;
    Unknown& operator=(const Unknown&) = delete;

    std::uint32_t addRef();
    std::uint32_t release();
    std::uint32_t refCount() const { return refCount_.load(); }

protected:
    Unknown() = default;
    virtual ~Unknown() = default;

private:
    std::atomic<std::uint32_t> refCount_{1};
};

// Holds one reference. address() releases what is held and gives the slot an out-parameter
// call fills with a new reference.
template <class T>
class Ref
{
public:
    Ref() = default;
    explicit Ref(T* p) : p_(p) {}
    Ref(const Ref& other) : p_(other.p_)
    {
        if (p_)
            p_->addRef();
    }
    Ref(Ref&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    ~Ref() { reset(); }
    Ref& operator=(Ref other) noexcept
    {
        std::swap(p_, other.p_);
        return *this;
    }

    void reset()
    {
        if (p_)
            std::exchange(p_, nullptr)->release();
    }
    T** address()
    {
        reset();
        return &p_;
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T* p_ = nullptr;
};

} // namespace platform::gfx
