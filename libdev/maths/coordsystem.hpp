#pragma once
// The program's own axis convention: forwards +x, up +z, left-handed, unless the developer
// switch "Mathex"/"coord sys" says "right".

#include <iosfwd>
#include <string_view>

#include "maths/axisconventions.hpp"

class MexCoordSystem
{
public:
    static MexCoordSystem& instance();

    MexCoordSystem(const MexCoordSystem&) = delete;
    MexCoordSystem& operator=(const MexCoordSystem&) = delete;

    const MexAxisConventions& conventions() const { return conventions_; }
    bool hasBeenRead() const { return read_; }
    int isRightHanded() const { return rightHanded_; }

    // Reads "Mathex"/"coord sys" (default "left"): "right" in any case selects forwards +x, up +z,
    // right-handed; any other value forwards +x, up +z, left-handed.
    void readFromRegistry();

private:
    friend std::ostream& operator<<(std::ostream& o, const MexCoordSystem& c);

    MexCoordSystem();
    void useConvention(std::string_view coordSys);

    MexAxisConventions conventions_;
    bool read_ = false;
    int rightHanded_ = 0;
};

std::ostream& operator<<(std::ostream& o, const MexCoordSystem& c);
