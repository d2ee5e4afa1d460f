#pragma once

// The alternatives of a multi-texture file (".mtd"), in file order, and the choice of the best
// one that a device can render. Read from disk with every token lower-cased:
//     globaltexturecompatible false
//     multitexture
//     {
//     quality 2
//     stage
//     { ... }
//     }
// Alternatives are kept as read; a choice is a copy that remembers these alternatives, so
// that it can be chosen again for another device after a persistent load.

#include "containers/countedptr.hpp"
#include "containers/intrusivecountedptr.hpp"
#include "containers/vector.hpp"
#include "persistence/constructor.hpp"
#include "system/pathname.hpp"

#include <cstdint>
#include <iosfwd>

class PerOstream;
class PerIstream;
class RenDevice;
class RenMultiTexture;

class RenIMTAlternatives
{
public:
    using Alternatives = ctl_vector<CtlCountedPtr<RenMultiTexture>>;

    // A missing or unreadable file gives no alternatives.
    explicit RenIMTAlternatives(const SysPathName& path);
    explicit RenIMTAlternatives(PerConstructor);
    RenIMTAlternatives(const RenIMTAlternatives&) = delete;
    RenIMTAlternatives& operator=(const RenIMTAlternatives&) = delete;
    virtual ~RenIMTAlternatives();

    // With the global texture in the same pass when the file allows it and the device has one,
    // else without; the highest quality that fits, the earlier of equals. Null when none fits.
    CtlCountedPtr<RenMultiTexture> choose(RenDevice* pDevice);

    const Alternatives& alternatives() const noexcept { return alternatives_; }
    const SysPathName& path() const noexcept { return path_; }
    bool isGlobalTextureCompatible() const noexcept { return globalTextureCompatible_; }

    void addReference() noexcept { ++count_; }
    std::uint32_t removeReference() noexcept { return --count_; }

    static const char* perClassName() { return "RenIMTAlternatives"; }
    friend void perWrite(PerOstream& out, const RenIMTAlternatives& alternatives);
    friend void perRead(PerIstream& in, RenIMTAlternatives& alternatives);

    friend std::ostream& operator<<(std::ostream& out, const RenIMTAlternatives& alternatives);

private:
    void read();
    CtlCountedPtr<RenMultiTexture> pick(RenDevice* pDevice, bool withGlobalTexture);

    std::uint32_t count_ = 0;
    Alternatives alternatives_;
    SysPathName path_;
    bool globalTextureCompatible_ = true;
};
