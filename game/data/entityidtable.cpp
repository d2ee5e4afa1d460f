/*
 * Gives each distinct name a lasting number and writes it to entities as their external id. The
 * name goes through idOf, which pools it and files the id under the pooled copy's address, so
 * equal names meet in one entry.
 */
#include "game/data/entityidtable.hpp"

#include "base/debugprint.hpp"
#include "utility/pooledstring.hpp"
#include "world/entity.hpp"

#include <ostream>

VLPhysEntityIdTable::VLPhysEntityIdTable(std::int32_t base, std::int32_t bandSize) : base_(base), bandSize_(bandSize)
{
}

std::int32_t VLPhysEntityIdTable::idOf(std::string_view name)
{
    const UtlPooledString pooled = names_.insert(name);
    // The size is taken before the insertion: with base 1000 the first name gets 1000 and the
    // second 1001. For a known name emplace changes nothing, and the id given earlier is returned.
    const auto [it, added] = ids_.emplace(pooled.address(), base_ + static_cast<std::int32_t>(ids_.size()));
    return it->second;
}

void VLPhysEntityIdTable::number(W4dEntity& entity)
{
    const string& name = entity.name().text();
    if (name.empty())
        return;
    entity.externalId(static_cast<std::uint32_t>(idOf(name)));
}

std::ostream& operator<<(std::ostream& out, const VLPhysEntityIdTable& table)
{
    baseWriteDebugStart(out, "VLPhysEntityIdTable", &table);
    out << "base " << table.base_ << " band " << table.bandSize_ << " names " << table.ids_.size() << '\n';
    baseWriteDebugEnd(out, "VLPhysEntityIdTable", &table);
    return out;
}
