#pragma once
// Reader of the place-of-power shapes file ("data/popshapes.dat") into a shape table. Keywords
// compare without regard to case; names keep theirs:
//
//     sphere_slice hill
//     {
//         height 1
//         radius 3
//     }
//
// A shape needs a height above 0 and a radius above its height. The first bad block stops the
// file; the shapes before it stay in the table.

#include "utility/tokeniserparser.hpp"

class NavShapeTable;
class SysPathName;
class UtlLineTokeniser;

class NavShapeFileReader : public UtlTokeniserParser
{
public:
    // False when the file does not exist or a block failed.
    bool read(const SysPathName& path, NavShapeTable& table);
    bool parse(UtlLineTokeniser& tokeniser, NavShapeTable& table);

private:
    bool parseBlock(UtlLineTokeniser& tokeniser, NavShapeTable& table);
};
