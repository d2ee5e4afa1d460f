/*
 * Keeps track selections in a vector together with a position that marks the one being played. The
 * position is -1 in a new list, so next() yields the first selection; after rewind() it is 0 and
 * next() yields the second. Stepping follows the stored sequence and does not consult the order
 * value, which is only kept, printed and saved here.
 */
#include "devices/cdplaylist.hpp"

#include "persistence/vector.hpp"

#include <algorithm>
#include <ostream>

DevCDPlayList::DevCDPlayList(std::int32_t trackCount, Order order) : order_(order), trackCount_(trackCount)
{
    // Asks for room for at least one selection; the list itself starts out empty, whatever the
    // track count.
    setPendingReserve(static_cast<size_type>(std::max<std::int32_t>(trackCount, 1)));
}

DevCDPlayList::DevCDPlayList() : DevCDPlayList(0, SEQUENTIAL) {}

DevCDPlayList::DevCDPlayList(const DevCDPlayList& other) = default;

DevCDPlayList& DevCDPlayList::operator=(const DevCDPlayList& other)
{
    // The base class assigns the selections, and the fields follow by hand. A new field has to be
    // added here as well as in perWrite() and perRead().
    ctl_vector<std::int32_t>::operator=(other);
    order_ = other.order_;
    position_ = other.position_;
    trackCount_ = other.trackCount_;
    flag_ = other.flag_;
    return *this;
}

std::int32_t DevCDPlayList::selectionAt(std::int64_t index) const
{
    // The 64-bit index lets callers add or subtract 1 without overflow, and lets a position of -1
    // be compared with the size.
    return index >= 0 && index < static_cast<std::int64_t>(size()) ? (*this)[static_cast<size_type>(index)] : -1;
}

bool DevCDPlayList::atEnd() const
{
    return static_cast<std::int64_t>(size()) == static_cast<std::int64_t>(position_) + 1;
}

std::int32_t DevCDPlayList::next()
{
    const std::int32_t selection = selectionAt(static_cast<std::int64_t>(position_) + 1);
    // Past the end the position stays where it is, so repeated calls go on returning -1.
    if (selection >= 0)
        ++position_;
    return selection;
}

std::int32_t DevCDPlayList::first() const
{
    return selectionAt(0);
}

std::int32_t DevCDPlayList::peekNext() const
{
    return selectionAt(static_cast<std::int64_t>(position_) + 1);
}

std::int32_t DevCDPlayList::lastOfCount() const
{
    // With a track count of 3 and selections 5, 1, 4 this gives 4. With a count of 0, or fewer
    // than 3 selections, it gives -1.
    return selectionAt(static_cast<std::int64_t>(trackCount_) - 1);
}

bool DevCDPlayList::contains(std::int32_t track) const
{
    return std::find(begin(), end(), track) != end();
}

void DevCDPlayList::remove(std::int32_t track)
{
    const auto it = std::find(begin(), end(), track);
    if (it != end())
        erase(it);
}

void perWrite(PerOstream& out, const DevCDPlayList& list)
{
    // perRead() takes the values back in exactly this order, so both must change together.
    out << static_cast<const ctl_vector<std::int32_t>&>(list);
    perWriteRaw(out, static_cast<std::int32_t>(list.order_));
    out << list.position_;
    out << list.trackCount_;
    out << list.flag_;
}

void perRead(PerIstream& in, DevCDPlayList& list)
{
    in >> static_cast<ctl_vector<std::int32_t>&>(list);
    std::int32_t order = 0;
    perReadRaw(in, order);
    list.order_ = static_cast<DevCDPlayList::Order>(order);
    in >> list.position_;
    in >> list.trackCount_;
    in >> list.flag_;
}

std::ostream& operator<<(std::ostream& out, const DevCDPlayList& list)
{
    out << "CDPLayList:" << std::endl << "Selections: " << list.size() << std::endl << "SelectionOrder ";
    if (list.order_ == DevCDPlayList::SEQUENTIAL)
        out << "SEQUENTIAL";
    else if (list.order_ == DevCDPlayList::RANDOM)
        out << "RANDOM";
    out << std::endl;
    for (std::int32_t selection : list)
        out << selection << std::endl;
    return out << std::endl;
}
