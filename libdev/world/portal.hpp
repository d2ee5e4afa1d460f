#pragma once
// W4dPortal: a quadrilateral aperture between two domains, held in the frame of its from domain,
// with its world corners cached against that domain's global transform.

#include "maths/quad3d.hpp"
#include "persistence/constructor.hpp"

#include <cstdint>
#include <iosfwd>

class MexLine3d;
class PerIstream;
class PerOstream;
class W4dDomain;

class W4dPortal
{
public:
    // Both domains list the portal.
    W4dPortal(W4dDomain* pFrom, W4dDomain* pTo, const MexQuad3d& aperture);
    explicit W4dPortal(PerConstructor);
    W4dPortal(const W4dPortal&) = delete;
    W4dPortal& operator=(const W4dPortal&) = delete;
    // Leaves both domains' lists.
    virtual ~W4dPortal();

    static const char* perClassName() { return "W4dPortal"; }
    virtual const char* perMostDerivedClassName() const { return perClassName(); }
    virtual const void* perMostDerivedAddress() const { return this; }

    W4dDomain* fromDomain() const { return pFrom_; }
    W4dDomain* toDomain() const { return pTo_; }
    // The to side for any domain but the from domain.
    bool isOpenFrom(const W4dDomain* pDomain) const;
    void openFrom(const W4dDomain* pDomain, bool open);
    W4dDomain* otherSide(const W4dDomain* pDomain) const;
    const MexQuad3d& aperture() const { return aperture_; }
    const MexQuad3d& worldAperture();
    // The world line enters the aperture's box (in the from domain's frame) within the distance.
    bool lineCrosses(const MexLine3d& line, float maxDistance) const;
    std::uint32_t passStamp() const { return passStamp_; }
    void passStamp(std::uint32_t stamp) { passStamp_ = stamp; }

    // Forgets a domain that goes first, so that the other side's list alone is changed.
    void forgetDomain(const W4dDomain* pDomain);

    friend void perWrite(PerOstream&, const W4dPortal&);
    friend void perRead(PerIstream&, W4dPortal&);
    friend std::ostream& operator<<(std::ostream&, const W4dPortal&);

private:
    void computeWorldAperture();

    W4dDomain* pFrom_ = nullptr;
    W4dDomain* pTo_ = nullptr;
    MexQuad3d aperture_;
    MexQuad3d worldAperture_;
    std::uint64_t worldStamp_;
    std::uint32_t passStamp_ = 0;
    bool openFromFrom_ = true;
    bool openFromTo_ = true;
};
