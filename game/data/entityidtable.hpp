#pragma once
// VLPhysEntityIdTable: one band of entity ids. A name's id is the band's base plus the number of
// distinct names seen before it; an id, once given, never changes while the table lives. The
// band size only documents the band: nothing stops a table from running past it.

#include "utility/stringset.hpp"

#include <cstdint>
#include <iosfwd>
#include <map>
#include <string_view>

class W4dEntity;

class VLPhysEntityIdTable
{
public:
    VLPhysEntityIdTable(std::int32_t base, std::int32_t bandSize);
    VLPhysEntityIdTable(const VLPhysEntityIdTable&) = delete;
    VLPhysEntityIdTable& operator=(const VLPhysEntityIdTable&) = delete;

    std::int32_t idOf(std::string_view name);
    // The entity's name's id as its external id; nothing for an entity without a name.
    void number(W4dEntity& entity);

    std::int32_t base() const { return base_; }
    std::int32_t bandSize() const { return bandSize_; }
    std::size_t size() const { return ids_.size(); }

    friend std::ostream& operator<<(std::ostream& out, const VLPhysEntityIdTable& table);

private:
    UtlStringSet names_;
    // By the pooled copy's identity.
    std::map<const string*, std::int32_t> ids_;
    std::int32_t base_;
    std::int32_t bandSize_;
};
