/*
 * Writes and reads a model's name and path, in that order.
 */
#include "world/ientityfiledata.hpp"

#include "persistence/string.hpp"

void perWrite(PerOstream& out, const W4dIEntityFileData& data)
{
    out << data.name_ << data.path_;
}

void perRead(PerIstream& in, W4dIEntityFileData& data)
{
    in >> data.name_ >> data.path_;
}
