#pragma once
// The base of the hand-held object types and of the ingredients: a name (lower case), a weight
// and the string id of its display name.

#include "containers/string.hpp"

#include <cstdint>
#include <iosfwd>

class VLPhysHandHeldObjectData
{
public:
    VLPhysHandHeldObjectData(const string& name, std::int32_t weight, std::int32_t displayStringId);
    virtual ~VLPhysHandHeldObjectData() = default;

    const string& name() const { return name_; }
    std::int32_t weight() const { return weight_; }
    std::int32_t displayStringId() const { return displayStringId_; }

    friend std::ostream& operator<<(std::ostream& out, const VLPhysHandHeldObjectData& data);

private:
    string name_;
    std::int32_t weight_;
    std::int32_t displayStringId_;
};
