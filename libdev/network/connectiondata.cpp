/*
 * Prints a provider's name followed by its GUID in braces.
 */
#include "network/connectiondata.hpp"

#include <ostream>

std::ostream& operator<<(std::ostream& out, const NetConnectionData& data)
{
    out << "NetConnectionData " << data.name_ << " ";
    return netPrintGuid(out, data.provider_);
}
