#pragma once
// Small integer ids below a fixed bound, handed out round-robin and taken back. Id 0 is never
// given: it stands for no id. Ids at or above the bound (they may come from network peers) are
// ignored by markUsed and freeId; when no id of the range is free, the answer is 0.

#include <cstdint>
#include <iosfwd>

class UtlBoundedIdGenerator
{
public:
    explicit UtlBoundedIdGenerator(std::uint32_t bound);
    ~UtlBoundedIdGenerator();

    UtlBoundedIdGenerator(const UtlBoundedIdGenerator&) = delete;
    UtlBoundedIdGenerator& operator=(const UtlBoundedIdGenerator&) = delete;

    // The next free id after the last one given, wrapping from the bound to 1.
    std::uint32_t nextId();
    // The next free id from low to high - 1 after the last one given, wrapping to low.
    std::uint32_t nextIdInRange(std::uint32_t low, std::uint32_t high);
    void markUsed(std::uint32_t id);
    void freeId(std::uint32_t id);
    bool isUsed(std::uint32_t id) const;
    std::uint32_t bound() const { return bound_; }

    friend std::ostream& operator<<(std::ostream&, const UtlBoundedIdGenerator&);

private:
    std::uint32_t bound_;
    std::uint32_t lastId_;
    std::uint8_t* pUsed_;
};
