/*
 * Turns session messages into byte vectors and back, with integers sent low byte first whatever
 * the machine's own order. An encode function starts a Writer with the header, appends the fields
 * and takes the vector; the matching read function takes the same fields in the same order, so the
 * two must change together. Reader remembers a failure for good: after a short read or a bad value
 * later integers read as 0, so many fields can be read before one check. finish then accepts the
 * message only when nothing failed and no byte is left over.
 */
#include "platform/session/impl/wire.hpp"

#include <cstring>

namespace platform::session::wire
{
namespace
{
constexpr std::uint8_t searchMagic[4] = {'V', 'L', 'S', 'D'};
constexpr std::uint8_t queryType = 'Q';
constexpr std::uint8_t answerType = 'A';

class Writer
{
public:
    explicit Writer(std::uint8_t first) { bytes_.push_back(first); }
    void u8(std::uint8_t v) { bytes_.push_back(v); }
    // Low byte first: 0x1234 goes out as 34 12.
    void u16(std::uint16_t v)
    {
        u8(static_cast<std::uint8_t>(v));
        u8(static_cast<std::uint8_t>(v >> 8));
    }
    void u32(std::uint32_t v)
    {
        u16(static_cast<std::uint16_t>(v));
        u16(static_cast<std::uint16_t>(v >> 16));
    }
    void raw(const std::uint8_t* p, std::size_t n) { bytes_.insert(bytes_.end(), p, p + n); }
    // The first three fields go out as integers and the last eight bytes as they stand, 16 bytes
    // in all, so struct padding and machine byte order never reach the wire.
    void guid(const Guid& g)
    {
        u32(g.data1);
        u16(g.data2);
        u16(g.data3);
        raw(g.data4, 8);
    }
    // The count written includes the terminating 0: "Bob" gives the count 4, three characters and
    // a 0, 10 bytes in all. A longer name is cut to maximumNameLength, since Reader::name refuses
    // anything above that.
    void name(const std::u16string& text)
    {
        const std::size_t length = text.size() < maximumNameLength ? text.size() : maximumNameLength;
        u16(static_cast<std::uint16_t>(length + 1));
        for (std::size_t i = 0; i < length; ++i)
            u16(static_cast<std::uint16_t>(text[i]));
        u16(0);
    }
    void member(const MemberRecord& m)
    {
        u32(m.id);
        u32(m.flags);
        u32(m.joinOrder);
        // The address stays in network byte order, byte for byte.
        std::uint8_t ip[4];
        std::memcpy(ip, &m.ip, 4);
        raw(ip, 4);
        u16(m.port);
        name(m.name);
    }
    // Moves the bytes out, so this must be the last call on a Writer.
    std::vector<std::uint8_t> take() { return std::move(bytes_); }

private:
    std::vector<std::uint8_t> bytes_;
};

class Reader
{
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    bool ok() const { return ok_; }
    // False after any failure, even when every byte has been used.
    bool atEnd() const { return ok_ && pos_ == bytes_.size(); }
    // Comparing n with what is left, not pos_ + n with the size, cannot overflow; pos_ never
    // passes the size, so the subtraction cannot wrap either. One shortfall makes all later calls
    // fail too.
    bool has(std::size_t n)
    {
        if (!ok_ || bytes_.size() - pos_ < n)
            ok_ = false;
        return ok_;
    }
    std::uint8_t u8()
    {
        if (!has(1))
            return 0;
        return bytes_[pos_++];
    }
    std::uint16_t u16()
    {
        // The low byte is read in a statement of its own because C++ does not fix which operand of
        // | is evaluated first.
        const std::uint16_t lo = u8();
        return static_cast<std::uint16_t>(lo | (u8() << 8));
    }
    std::uint32_t u32()
    {
        const std::uint32_t lo = u16();
        return lo | (static_cast<std::uint32_t>(u16()) << 16);
    }
    // All or nothing: on short input p is left untouched and nothing is consumed, which is why
    // member and searchHeader zero their buffers first.
    void raw(std::uint8_t* p, std::size_t n)
    {
        if (!has(n))
            return;
        std::memcpy(p, bytes_.data() + pos_, n);
        pos_ += n;
    }
    Guid guid()
    {
        Guid g;
        g.data1 = u32();
        g.data2 = u16();
        g.data3 = u16();
        raw(g.data4, 8);
        return g;
    }
    // 1 to 260 characters with the terminator last and no other 0.
    std::u16string name()
    {
        const std::uint16_t count = u16();
        // The count is checked against the bytes left before anything is reserved, so a short
        // message cannot claim a long name. A count of 0 has to stop here, as count - 1 is used
        // below.
        if (count == 0 || count > maximumNameLength + 1 || !has(2u * count))
        {
            ok_ = false;
            return {};
        }
        std::u16string text;
        text.reserve(count - 1);
        // Stops one short of the count to leave the terminator for the check below: with a count
        // of 4, i runs from 0 to 2.
        for (std::uint16_t i = 0; i + 1 < count; ++i)
        {
            const char16_t c = static_cast<char16_t>(u16());
            if (c == 0)
                ok_ = false;
            text.push_back(c);
        }
        if (u16() != 0)
            ok_ = false;
        return text;
    }
    MemberRecord member()
    {
        MemberRecord m;
        m.id = u32();
        m.flags = u32();
        m.joinOrder = u32();
        std::uint8_t ip[4] = {};
        raw(ip, 4);
        std::memcpy(&m.ip, ip, 4);
        m.port = u16();
        m.name = name();
        // Masking out playerHost leaves the flags that have no place on the wire; a single one of
        // them refuses the record.
        if (m.id == 0 || m.port == 0 || (m.flags & ~playerHost) != 0)
            ok_ = false;
        return m;
    }
    // Reads a count byte and that many records, stopping at the first failure. A failed list may
    // come back partly filled, so callers must look at the Reader before using it.
    std::vector<MemberRecord> members()
    {
        const std::uint8_t count = u8();
        std::vector<MemberRecord> list;
        if (count > maximumPlayers)
        {
            ok_ = false;
            return list;
        }
        for (std::uint8_t i = 0; i < count && ok_; ++i)
        {
            list.push_back(member());
            // Compares the new record with those before it, leaving out itself. Ids 3, 5, 3 fail
            // on the third record.
            for (std::size_t j = 0; j + 1 < list.size(); ++j)
                if (list[j].id == list.back().id)
                    ok_ = false;
        }
        return list;
    }
    // Kind and version.
    bool header(Kind kind)
    {
        if (u8() != static_cast<std::uint8_t>(kind) || u8() != version)
            ok_ = false;
        return ok_;
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

Writer control(Kind kind)
{
    Writer w(static_cast<std::uint8_t>(kind));
    w.u8(version);
    return w;
}

// Writer's constructor takes one byte, so the mark is split into its first byte and the other
// three. With type and version the header is six bytes.
Writer search(std::uint8_t type)
{
    Writer w(searchMagic[0]);
    w.raw(searchMagic + 1, 3);
    w.u8(type);
    w.u8(version);
    return w;
}

// A mismatch is reported by the return value alone and does not mark the Reader as failed, so
// callers must test the result.
bool searchHeader(Reader& r, std::uint8_t type)
{
    std::uint8_t magic[4] = {};
    r.raw(magic, 4);
    if (std::memcmp(magic, searchMagic, 4) != 0 || r.u8() != type || r.u8() != version)
        return false;
    return r.ok();
}

// Nothing on the wire tells whether the current player count is there: JoinAccept leaves it out
// and Answer has it. The reader must pass the same withCurrent or every later field shifts by four
// bytes.
void writeDesc(Writer& w, const ApplicationDesc& d, bool withCurrent)
{
    w.u32(d.flags);
    w.u32(d.maxPlayers);
    if (withCurrent)
        w.u32(d.currentPlayers);
    w.guid(d.instance);
    w.guid(d.application);
    w.name(d.sessionName);
}

ApplicationDesc readDesc(Reader& r, bool withCurrent)
{
    ApplicationDesc d;
    d.flags = r.u32();
    d.maxPlayers = r.u32();
    if (withCurrent)
        d.currentPlayers = r.u32();
    d.instance = r.guid();
    d.application = r.guid();
    d.sessionName = r.name();
    // A bad description is returned as a default one and does not fail the Reader, so both callers
    // also test maxPlayers for 0. A full session, with currentPlayers equal to maxPlayers, is
    // valid.
    if (d.maxPlayers == 0 || d.maxPlayers > maximumPlayers || d.currentPlayers > d.maxPlayers ||
        (d.flags & ~sessionMigrateHost) != 0)
        return {};
    return d;
}

// The last step of the read functions: bytes left after the last field refuse the message just as
// a short one does.
template<typename T>
std::optional<T> finish(const Reader& r, T value)
{
    if (!r.atEnd())
        return std::nullopt;
    return value;
}
} // namespace

std::vector<std::uint8_t> encode(const JoinRequest& m)
{
    Writer w = control(Kind::joinRequest);
    w.guid(m.instance);
    w.guid(m.application);
    w.name(m.name);
    return w.take();
}

std::vector<std::uint8_t> encode(const JoinAccept& m)
{
    Writer w = control(Kind::joinAccept);
    w.u32(m.yourId);
    w.u32(m.hostId);
    w.u32(m.nextId);
    writeDesc(w, m.desc, false);
    // The count has one byte, so the list must stay within 255 entries; Reader::members refuses
    // more than maximumPlayers.
    w.u8(static_cast<std::uint8_t>(m.members.size()));
    for (const MemberRecord& member : m.members)
        w.member(member);
    return w.take();
}

std::vector<std::uint8_t> encodeJoinRefuse(Result result)
{
    Writer w = control(Kind::joinRefuse);
    w.u32(static_cast<std::uint32_t>(result));
    return w.take();
}

std::vector<std::uint8_t> encode(const MemberJoined& m)
{
    Writer w = control(Kind::memberJoined);
    w.member(m.member);
    w.u32(m.nextId);
    return w.take();
}

std::vector<std::uint8_t> encode(const MemberLeft& m)
{
    Writer w = control(Kind::memberLeft);
    w.u32(m.id);
    w.u32(m.reason);
    return w.take();
}

std::vector<std::uint8_t> encode(const MemberList& m)
{
    Writer w = control(Kind::memberList);
    w.u32(m.nextId);
    w.u8(static_cast<std::uint8_t>(m.members.size()));
    for (const MemberRecord& member : m.members)
        w.member(member);
    return w.take();
}

std::vector<std::uint8_t> encodeLinkLost(PlayerId id)
{
    Writer w = control(Kind::linkLost);
    w.u32(id);
    return w.take();
}

std::vector<std::uint8_t> encode(const Query& m)
{
    Writer w = search(queryType);
    w.u32(m.serial);
    w.guid(m.application);
    return w.take();
}

std::vector<std::uint8_t> encode(const Answer& m)
{
    Writer w = search(answerType);
    w.u32(m.serial);
    writeDesc(w, m.desc, true);
    return w.take();
}

std::optional<JoinRequest> readJoinRequest(std::span<const std::uint8_t> bytes)
{
    Reader r(bytes);
    JoinRequest m;
    if (!r.header(Kind::joinRequest))
        return std::nullopt;
    m.instance = r.guid();
    m.application = r.guid();
    m.name = r.name();
    return finish(r, std::move(m));
}

std::optional<JoinAccept> readJoinAccept(std::span<const std::uint8_t> bytes)
{
    Reader r(bytes);
    JoinAccept m;
    if (!r.header(Kind::joinAccept))
        return std::nullopt;
    m.yourId = r.u32();
    m.hostId = r.u32();
    m.nextId = r.u32();
    m.desc = readDesc(r, false);
    m.members = r.members();
    // The list leaves out the newcomer, who still needs a place, so it must be shorter than
    // maxPlayers: a session for 4 may list at most 3.
    if (!r.ok() || m.yourId == 0 || m.hostId == 0 || m.yourId == m.hostId || m.desc.maxPlayers == 0 ||
        m.members.size() >= m.desc.maxPlayers)
        return std::nullopt;
    // The host must be among the listed members and the newcomer's own id must not be.
    bool hostListed = false;
    for (const MemberRecord& member : m.members)
    {
        if (member.id == m.yourId)
            return std::nullopt;
        hostListed = hostListed || member.id == m.hostId;
    }
    if (!hostListed)
        return std::nullopt;
    return finish(r, std::move(m));
}

std::optional<Result> readJoinRefuse(std::span<const std::uint8_t> bytes)
{
    Reader r(bytes);
    if (!r.header(Kind::joinRefuse))
        return std::nullopt;
    const Result result = static_cast<Result>(r.u32());
    // Only negative results count as refusals, so the 0 that a short read gives is turned away
    // here as well.
    if (result >= 0)
        return std::nullopt;
    return finish(r, result);
}

std::optional<MemberJoined> readMemberJoined(std::span<const std::uint8_t> bytes)
{
    Reader r(bytes);
    MemberJoined m;
    if (!r.header(Kind::memberJoined))
        return std::nullopt;
    m.member = r.member();
    m.nextId = r.u32();
    return finish(r, std::move(m));
}

std::optional<MemberLeft> readMemberLeft(std::span<const std::uint8_t> bytes)
{
    Reader r(bytes);
    MemberLeft m;
    if (!r.header(Kind::memberLeft))
        return std::nullopt;
    m.id = r.u32();
    m.reason = r.u32();
    // An id cut short reads as 0 and fails the same test as a real 0.
    if (m.id == 0 || m.reason < reasonNormal || m.reason > reasonDestroyedByHost)
        return std::nullopt;
    return finish(r, m);
}

std::optional<MemberList> readMemberList(std::span<const std::uint8_t> bytes)
{
    Reader r(bytes);
    MemberList m;
    if (!r.header(Kind::memberList))
        return std::nullopt;
    m.nextId = r.u32();
    m.members = r.members();
    // An empty list is refused, which also catches a count above maximumPlayers, for which members
    // returns nothing.
    if (m.members.empty())
        return std::nullopt;
    return finish(r, std::move(m));
}

std::optional<PlayerId> readLinkLost(std::span<const std::uint8_t> bytes)
{
    Reader r(bytes);
    if (!r.header(Kind::linkLost))
        return std::nullopt;
    const PlayerId id = r.u32();
    if (id == 0)
        return std::nullopt;
    return finish(r, id);
}

// Looks at the mark alone, so a datagram with an unknown type or version still counts as a search
// one and is refused later by readQuery or readAnswer. The size test must come first, as memcmp
// reads four bytes.
bool isSearchDatagram(std::span<const std::uint8_t> bytes)
{
    return bytes.size() >= 4 && std::memcmp(bytes.data(), searchMagic, 4) == 0;
}

std::optional<Query> readQuery(std::span<const std::uint8_t> bytes)
{
    Reader r(bytes);
    Query m;
    if (!searchHeader(r, queryType))
        return std::nullopt;
    m.serial = r.u32();
    m.application = r.guid();
    return finish(r, m);
}

std::optional<Answer> readAnswer(std::span<const std::uint8_t> bytes)
{
    Reader r(bytes);
    Answer m;
    if (!searchHeader(r, answerType))
        return std::nullopt;
    m.serial = r.u32();
    m.desc = readDesc(r, true);
    if (!r.ok() || m.desc.maxPlayers == 0)
        return std::nullopt;
    return finish(r, std::move(m));
}

} // namespace platform::session::wire
