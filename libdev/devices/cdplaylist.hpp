#pragma once
// DevCDPlayList: the CD player's list of track selections (track indices, counting from 0), the
// order they are meant to be played in, and the selection being played.

#include "containers/vector.hpp"
#include "persistence/persistence.hpp"

#include <cstdint>
#include <iosfwd>

class DevCDPlayList : public ctl_vector<std::int32_t>
{
public:
    using PerBase = ctl_vector<std::int32_t>;

    enum Order : std::int32_t
    {
        SEQUENTIAL = 0,
        RANDOM = 1
    };

    DevCDPlayList(std::int32_t trackCount, Order order);
    DevCDPlayList();
    DevCDPlayList(const DevCDPlayList& other);
    DevCDPlayList& operator=(const DevCDPlayList& other);

    // The position is at the last selection.
    bool atEnd() const;
    // The selection after the position, which moves on to it; only when not at the end.
    std::int32_t next();
    // -1 when the list has no such selection.
    std::int32_t first() const;
    std::int32_t peekNext() const;
    std::int32_t lastOfCount() const;
    bool contains(std::int32_t track) const;
    // The first occurrence.
    void remove(std::int32_t track);

    Order order() const { return order_; }
    void setOrder(Order order) { order_ = order; }
    std::int32_t trackCount() const { return trackCount_; }
    void setTrackCount(std::int32_t count) { trackCount_ = count; }
    std::int32_t position() const { return position_; }
    void rewind() { position_ = 0; }

    static const char* perClassName() { return "DevCDPlayList"; }
    const char* perMostDerivedClassName() const noexcept override { return perClassName(); }
    const void* perMostDerivedAddress() const noexcept override { return this; }
    friend void perWrite(PerOstream& out, const DevCDPlayList& list);
    friend void perRead(PerIstream& in, DevCDPlayList& list);

    friend std::ostream& operator<<(std::ostream& out, const DevCDPlayList& list);

private:
    std::int32_t selectionAt(std::int64_t index) const;

    Order order_ = SEQUENTIAL;
    std::int32_t position_ = -1;
    std::int32_t trackCount_ = 0;
    bool flag_ = false;
};
