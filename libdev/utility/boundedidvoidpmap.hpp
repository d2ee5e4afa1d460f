#pragma once
// One untyped pointer per id below a fixed bound, all null at first; kept beside a
// UtlBoundedIdGenerator of the same bound. Ids at or above the bound read as null and are
// ignored by set and clear.

#include <cstdint>
#include <iosfwd>

class UtlBoundedIdVoidPMap
{
public:
    explicit UtlBoundedIdVoidPMap(std::uint32_t bound);
    ~UtlBoundedIdVoidPMap();

    UtlBoundedIdVoidPMap(const UtlBoundedIdVoidPMap&) = delete;
    UtlBoundedIdVoidPMap& operator=(const UtlBoundedIdVoidPMap&) = delete;

    void set(std::uint32_t id, void* pObject);
    void clear(std::uint32_t id);
    void* operator[](std::uint32_t id) const;
    std::uint32_t bound() const { return bound_; }

    friend std::ostream& operator<<(std::ostream&, const UtlBoundedIdVoidPMap&);

private:
    std::uint32_t bound_;
    void** pSlots_;
};
