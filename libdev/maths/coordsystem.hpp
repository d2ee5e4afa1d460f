#pragma once
// The program's own axis convention: forwards +x, up +z, left-handed, unless the developer
// switch "Mathex"/"coord sys" says "right".

#include <iosfwd>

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

    // The convention for a value of the switch.
    void set(const char* coordSys);

private:
    friend std::ostream& operator<<(std::ostream& o, const MexCoordSystem& c);

    MexCoordSystem();

    MexAxisConventions conventions_;
    bool read_ = false;
    int rightHanded_ = 0;
};

std::ostream& operator<<(std::ostream& o, const MexCoordSystem& c);
