#pragma once
// Attributes files: placements of named models in a world, one line each:
//     <model> position <x> <y> <z> orientation <degrees> [attributes <name> ...]
// Keywords ignore case, the model name keeps it; the heading turns about z; attribute names are
// those of the world manager's attribute mask set. AttributesFileReader hands each placement to
// a subclass and builds nothing itself. The first bad line ends the reading with its error
// reported; the placements before it, and that of a line naming an undefined attribute, have
// been delivered.

#include "containers/string.hpp"
#include "utility/tokeniserparser.hpp"

#include <cstdint>

class MexTransform3d;
class SysPathName;
class UtlLineTokeniser;

class AttributesFileReader : public UtlTokeniserParser
{
public:
    AttributesFileReader() = default;
    virtual ~AttributesFileReader() = default;

    // From the packed archive when it is in use, else from disk; true when every line was read
    // without error (also for an empty file). A file missing from disk is reported as an error.
    bool read(const SysPathName& path);

protected:
    // One line of the right shape: the model's name, its placement and the bits of its attributes.
    virtual void placement(const string& name, const MexTransform3d& transform, std::uint32_t attributes) = 0;

private:
    bool parseLine(const UtlLineTokeniser& tokeniser);
};
