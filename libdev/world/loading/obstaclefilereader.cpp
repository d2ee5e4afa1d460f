/*
 * Parses a text of obstacles and beacon graphs and adds what it describes to a space.
 * ObstacleFileReader works downwards from parse: each block has a method that loops over its lines
 * up to the closing brace, checks the values and then passes a finished item to a hook such as
 * circle or arc. W4dObstacleFileReader supplies hooks that create the space objects, using a
 * target and a beacon list that are set only while its read runs. Items are passed on as soon as
 * they are complete, so a read that fails further down leaves the earlier ones in the space.
 * Beacons must come before the arcs that name them.
 */
#include "world/loading/obstaclefilereader.hpp"

#include "system/datafile.hpp"
#include "system/metafile.hpp"
#include "system/pathname.hpp"
#include "utility/attributemaskset.hpp"
#include "utility/linetokeniser.hpp"
#include "world/manager.hpp"
#include "world/spacedata.hpp"

#include <ostream>

// The settings that circles, barriers and polygons have in common, collected by parseCommon. Only
// the height is compulsory, which is why it alone has a flag.
struct ObstacleFileReader::Common
{
    bool hasHeight = false;
    float minHeight = 0.0f;
    float maxHeight = 0.0f;
    // The attributes' masks combined, or 0 if the item names none.
    std::uint32_t mask = 0;
    // 0 when neither keyword is given, 1 for major and 2 for minor; the later line wins.
    std::int32_t importance = 0;
};

bool ObstacleFileReader::read(const SysPathName& path)
{
    beaconCount_ = 0;
    // The file need not exist on disk when data comes from a metafile, so the check is left out in
    // that case.
    if (!SysMetaFile::useMetaFile() && !path.existsAsFile())
        return false;
    const std::unique_ptr<std::istream> pStream = sysOpenDataFile(path);
    if (!*pStream)
        return false;
    UtlLineTokeniser tokeniser(*pStream, path);
    startWithStandardTokens(tokeniser);
    return parse(tokeniser);
}

// Reports what the caller has just written to the error stream and returns false, so that a parser
// can end with one statement. Call it while the tokeniser is still on the line at fault.
bool ObstacleFileReader::fail(UtlLineTokeniser& tokeniser)
{
    reportError(tokeniser);
    return false;
}

// Checks the line on which a block's loop stopped. That line starts with a brace, so a single item
// means the brace is alone, and something like "} circle" is refused. The end of the file also
// passes as the end of a block. The brace line is left for the caller's loop to step over.
bool ObstacleFileReader::closeAlone(UtlLineTokeniser& tokeniser)
{
    if (tokeniser.finished() || tokeniser.tokens().size() == 1)
        return true;
    errorStream() << "Line containing only '}' expected";
    return fail(tokeniser);
}

bool ObstacleFileReader::parse(UtlLineTokeniser& tokeniser)
{
    while (!tokeniser.finished())
    {
        const string& keyword = tokeniser.tokens()[0];
        if (match(keyword, "obstacles"))
        {
            if (!checkItemCount(tokeniser, 1, 1) || !parseObstacles(tokeniser))
                return false;
        }
        else if (match(keyword, "beacongraph"))
        {
            if (!checkItemCount(tokeniser, 2, 2))
                return false;
            // The graph's name is passed on before its contents are read, so the hook runs even if
            // the graph then turns out to be bad.
            beaconGraph(tokeniser.tokens()[1]);
            if (!parseBeaconGraph(tokeniser))
                return false;
        }
        else if (match(keyword, "interior_level"))
            interiorLevel();
        else
        {
            errorStream() << "Unrecognised keyword: " << keyword;
            return fail(tokeniser);
        }
        // Each block parser stops on its closing brace, and this steps over it. For interior_level
        // it steps over the keyword's own line.
        tokeniser.parseNextLine();
    }
    return true;
}

bool ObstacleFileReader::parseObstacles(UtlLineTokeniser& tokeniser)
{
    if (!checkOpenBrace(tokeniser))
        return false;
    // The inner parsers stop on their own closing brace, and the loop's step moves past it before
    // the test is made again. A brace seen by the test is therefore the one that closes the
    // obstacles.
    for (; !tokeniser.finished() && tokeniser.tokens()[0] != "}"; tokeniser.parseNextLine())
    {
        const string& keyword = tokeniser.tokens()[0];
        bool ok = false;
        if (match(keyword, "circle"))
            ok = checkItemCount(tokeniser, 1, 1) && parseCircle(tokeniser);
        else if (match(keyword, "barrier"))
            ok = checkItemCount(tokeniser, 1, 1) && parseBarrier(tokeniser);
        else if (match(keyword, "polygon"))
            ok = checkItemCount(tokeniser, 1, 1) && parsePolygon(tokeniser);
        else
        {
            errorStream() << "Unrecognised keyword: " << keyword;
            return fail(tokeniser);
        }
        if (!ok)
            return false;
    }
    return true;
}

// Returns 1 if the line was a common setting and has been dealt with, 0 if the keyword is not one
// of these, and -1 if it was one but had an error. The item parsers ask here first and look at
// their own keywords only on 0.
int ObstacleFileReader::parseCommon(UtlLineTokeniser& tokeniser, Common& common)
{
    const string& keyword = tokeniser.tokens()[0];
    if (match(keyword, "height"))
        return parseHeight(tokeniser, common) ? 1 : -1;
    if (match(keyword, "attributes"))
        return parseAttributes(tokeniser, common) ? 1 : -1;
    if (match(keyword, "major"))
    {
        common.importance = 1;
        return 1;
    }
    if (match(keyword, "minor"))
    {
        common.importance = 2;
        return 1;
    }
    return 0;
}

// Expects a line such as "height 0 to 2.5", with the numbers at items 1 and 3. The settings change
// only after both have passed.
bool ObstacleFileReader::parseHeight(UtlLineTokeniser& tokeniser, Common& common)
{
    if (!checkItemCount(tokeniser, 4, 4))
        return false;
    if (!match(tokeniser.tokens()[2], "to"))
    {
        errorStream() << "3rd item must be 'to'";
        return fail(tokeniser);
    }
    double minHeight = 0.0;
    double maxHeight = 0.0;
    if (!parseFloat(tokeniser, 1, minHeight) || !parseFloat(tokeniser, 3, maxHeight))
        return false;
    // Written as a negation so that a value that is not a number fails too, along with equal
    // heights.
    if (!(minHeight < maxHeight))
    {
        errorStream() << "Minimum height is not less than maximum height";
        return fail(tokeniser);
    }
    common.hasHeight = true;
    common.minHeight = static_cast<float>(minHeight);
    common.maxHeight = static_cast<float>(maxHeight);
    return true;
}

// Combines the masks of all names on the line, so that masks 1 and 4 give 5. The result replaces
// that of an earlier attributes line rather than adding to it, and a line without names gives 0.
bool ObstacleFileReader::parseAttributes(UtlLineTokeniser& tokeniser, Common& common)
{
    const UtlAttributeMaskSet& set = W4dManager::instance().attributeMaskSet();
    std::uint32_t mask = 0;
    const UtlLineTokeniser::Tokens& tokens = tokeniser.tokens();
    for (std::size_t i = 1; i < tokens.size(); ++i)
    {
        if (!set.isNameDefined(tokens[i]))
        {
            errorStream() << "Attribute '" << tokens[i] << "' not defined in attributes file";
            return fail(tokeniser);
        }
        mask |= set.mask(tokens[i]);
    }
    common.mask = mask;
    return true;
}

// The lines of a circle may come in any order, so flags record which have been seen, and the hook
// is called only after the closing brace. If several are missing, just the first is reported.
bool ObstacleFileReader::parseCircle(UtlLineTokeniser& tokeniser)
{
    if (!checkOpenBrace(tokeniser))
        return false;
    Common common;
    bool hasCentre = false;
    bool hasRadius = false;
    MexPoint2d centre;
    double radius = 0.0;
    for (; !tokeniser.finished() && tokeniser.tokens()[0] != "}"; tokeniser.parseNextLine())
    {
        const int taken = parseCommon(tokeniser, common);
        if (taken < 0)
            return false;
        if (taken > 0)
            continue;
        const string& keyword = tokeniser.tokens()[0];
        if (match(keyword, "centre"))
        {
            if (!parse2dCoordinate(tokeniser, 1, centre))
                return false;
            hasCentre = true;
        }
        else if (match(keyword, "radius"))
        {
            if (!checkItemCount(tokeniser, 2, 2) || !parseFloat(tokeniser, 1, radius))
                return false;
            // Refuses zero, negative values and anything that is not a number.
            if (!(radius > 0.0))
            {
                errorStream() << "Circle radius must be positive";
                return fail(tokeniser);
            }
            hasRadius = true;
        }
        else
        {
            errorStream() << "Unrecognised keyword in circle data: " << keyword;
            return fail(tokeniser);
        }
    }
    if (!closeAlone(tokeniser))
        return false;
    if (!hasCentre)
        errorStream() << "Circle centre must be specified";
    else if (!hasRadius)
        errorStream() << "Radius must be specified";
    else if (!common.hasHeight)
        errorStream() << "Height must be specified";
    else
    {
        circle(MexCircle2d(centre, static_cast<float>(radius)), common.minHeight, common.maxHeight, common.mask,
               common.importance);
        return true;
    }
    return fail(tokeniser);
}

bool ObstacleFileReader::parseBarrier(UtlLineTokeniser& tokeniser)
{
    if (!checkOpenBrace(tokeniser))
        return false;
    Common common;
    bool hasEnds = false;
    MexPoint2d from;
    MexPoint2d to;
    // 0 if neither side is open, 1 for left and 2 for right.
    std::int32_t openSide = 0;
    for (; !tokeniser.finished() && tokeniser.tokens()[0] != "}"; tokeniser.parseNextLine())
    {
        const int taken = parseCommon(tokeniser, common);
        if (taken < 0)
            return false;
        if (taken > 0)
            continue;
        const UtlLineTokeniser::Tokens& tokens = tokeniser.tokens();
        if (match(tokens[0], "from"))
        {
            // A coordinate takes 5 items, so the line has 1 + 5 + 1 + 5 = 12: "from", items 1 to
            // 5, "to" at 6 and items 7 to 11.
            if (!checkItemCount(tokeniser, 12, 12))
                return false;
            if (!match(tokens[6], "to"))
            {
                errorStream() << "7th item must be 'to'";
                return fail(tokeniser);
            }
            if (!parse2dCoordinate(tokeniser, 1, from) || !parse2dCoordinate(tokeniser, 7, to))
                return false;
            hasEnds = true;
        }
        else if (match(tokens[0], "open"))
        {
            if (!checkItemCount(tokeniser, 2, 2))
                return false;
            if (match(tokens[1], "left"))
                openSide = 1;
            else if (match(tokens[1], "right"))
                openSide = 2;
            else
            {
                errorStream() << "Unrecognised open keyword: " << tokens[1];
                return fail(tokeniser);
            }
        }
        else
        {
            errorStream() << "Unrecognised keyword in barrier data: " << tokens[0];
            return fail(tokeniser);
        }
    }
    if (!closeAlone(tokeniser))
        return false;
    if (!hasEnds)
        errorStream() << "Endpoints must be specified";
    else if (!common.hasHeight)
        errorStream() << "Height must be specified";
    else
    {
        barrier(from, to, openSide, common.minHeight, common.maxHeight, common.mask, common.importance);
        return true;
    }
    return fail(tokeniser);
}

// Gathers the vertices and the lists of indices into them, and checks one against the other only
// at the end, since the two blocks may come in either order. A repeated block adds to the earlier
// one, so vertex numbers carry on from it.
bool ObstacleFileReader::parsePolygon(UtlLineTokeniser& tokeniser)
{
    if (!checkOpenBrace(tokeniser))
        return false;
    Common common;
    // The centre is optional. Left at the origin, it does not move the vertices.
    MexPoint2d centre(0.0f, 0.0f);
    Points vertices;
    SubPolygons subPolygons;
    for (; !tokeniser.finished() && tokeniser.tokens()[0] != "}"; tokeniser.parseNextLine())
    {
        const int taken = parseCommon(tokeniser, common);
        if (taken < 0)
            return false;
        if (taken > 0)
            continue;
        const string& keyword = tokeniser.tokens()[0];
        bool ok = false;
        if (match(keyword, "centre"))
            ok = parse2dCoordinate(tokeniser, 1, centre);
        else if (match(keyword, "vertices"))
            ok = checkItemCount(tokeniser, 1, 1) && parseVertices(tokeniser, vertices);
        else if (match(keyword, "sub_polygons"))
            ok = checkItemCount(tokeniser, 1, 1) && parseSubPolygons(tokeniser, subPolygons);
        else
        {
            errorStream() << "Unrecognised keyword in polygon data: " << keyword;
            return fail(tokeniser);
        }
        if (!ok)
            return false;
    }
    if (!closeAlone(tokeniser))
        return false;
    if (!common.hasHeight)
    {
        errorStream() << "Polygon height MUST be defined.\n";
        return fail(tokeniser);
    }
    if (vertices.size() < 3)
    {
        errorStream() << "A poylgon must have at least three vertices, this one has " << vertices.size() << '\n';
        return fail(tokeniser);
    }
    if (subPolygons.empty())
    {
        errorStream() << "At least one sub_polygon MUST be defined for polygon obstacle\n";
        return fail(tokeniser);
    }
    bool indicesOk = true;
    // With 4 vertices the valid indices are 0 to 3, and the last figure in the message is that
    // highest index. All bad indices are written out before the polygon fails.
    for (std::size_t n = 0; n < subPolygons.size(); ++n)
        for (std::size_t i = 0; i < subPolygons[n].size(); ++i)
            if (subPolygons[n][i] >= vertices.size())
            {
                errorStream() << "Polygon number " << n << " index " << i << " is set to vertex "
                              << subPolygons[n][i] << " this is greater than vertices size "
                              << vertices.size() - 1 << '\n';
                indicesOk = false;
            }
    if (!indicesOk)
        return fail(tokeniser);
    polygon(centre, vertices, subPolygons, common.minHeight, common.maxHeight, common.mask, common.importance);
    return true;
}

bool ObstacleFileReader::parseVertices(UtlLineTokeniser& tokeniser, Points& vertices)
{
    if (!checkOpenBrace(tokeniser))
        return false;
    for (; !tokeniser.finished() && tokeniser.tokens()[0] != "}"; tokeniser.parseNextLine())
    {
        if (!match(tokeniser.tokens()[0], "vertex"))
        {
            errorStream() << "Unrecognised keyword in vertex data: " << tokeniser.tokens()[0];
            return fail(tokeniser);
        }
        MexPoint2d vertex;
        // The coordinate starts at item 2 and item 1 is not read. A vertex is known by its place
        // in the list, counting from 0, whatever number its line may carry.
        if (!parse2dCoordinate(tokeniser, 2, vertex))
            return false;
        vertices.push_back(vertex);
    }
    return closeAlone(tokeniser);
}

bool ObstacleFileReader::parseSubPolygons(UtlLineTokeniser& tokeniser, SubPolygons& subPolygons)
{
    if (!checkOpenBrace(tokeniser))
        return false;
    for (; !tokeniser.finished() && tokeniser.tokens()[0] != "}"; tokeniser.parseNextLine())
    {
        const UtlLineTokeniser::Tokens& tokens = tokeniser.tokens();
        if (!match(tokens[0], "convex_polygon"))
        {
            errorStream() << "Unrecognised keyword in vertex data: " << tokens[0];
            return fail(tokeniser);
        }
        // Three items stand before the indices and one after them, so the minimum of 7 leaves the
        // 3 corners of a triangle and the maximum of 700 leaves 696.
        if (!checkItemCount(tokeniser, 7, 700))
            return false;
        Indices indices;
        for (std::size_t i = 3; i + 1 < tokens.size(); ++i)
        {
            // Read as a whole number; a negative one names no vertex.
            std::int32_t index = 0;
            if (!parseInt(tokeniser, i, index))
                return false;
            // The largest unsigned value stands for a negative index, which makes the range check
            // in parsePolygon refuse it.
            indices.push_back(index < 0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(index));
        }
        subPolygons.push_back(std::move(indices));
    }
    return closeAlone(tokeniser);
}

bool ObstacleFileReader::parseBeaconGraph(UtlLineTokeniser& tokeniser)
{
    // Numbering starts again at 1 in each graph.
    beaconCount_ = 0;
    if (!checkOpenBrace(tokeniser))
        return false;
    for (; !tokeniser.finished() && tokeniser.tokens()[0] != "}"; tokeniser.parseNextLine())
    {
        const string& keyword = tokeniser.tokens()[0];
        bool ok = false;
        if (match(keyword, "beacon"))
            ok = parseBeacon(tokeniser);
        else if (match(keyword, "arc"))
            ok = parseArc(tokeniser);
        else
        {
            errorStream() << "Unrecognised keyword in beacon graph: " << keyword;
            return fail(tokeniser);
        }
        if (!ok)
            return false;
    }
    return closeAlone(tokeniser);
}

// The line has 10 items: the keyword, a number, "at", 5 for the coordinate, "radius" and its
// value.
bool ObstacleFileReader::parseBeacon(UtlLineTokeniser& tokeniser)
{
    if (!checkItemCount(tokeniser, 10, 10))
        return false;
    const UtlLineTokeniser::Tokens& tokens = tokeniser.tokens();
    std::int32_t number = 0;
    if (!parseInt(tokeniser, 1, number))
        return false;
    ++beaconCount_;
    // The count already includes this beacon, so the number may not run ahead of it: a second
    // beacon numbered 3 is refused. The number is used for nothing else, and arcs find a beacon by
    // its place in the graph.
    if (number < 1 || static_cast<std::uint32_t>(number) > beaconCount_)
    {
        errorStream() << "Beacon index out of sequence (must count starting from 1)";
        return fail(tokeniser);
    }
    if (!match(tokens[2], "at"))
    {
        errorStream() << "3rd item must be 'at'";
        return fail(tokeniser);
    }
    MexPoint2d position;
    if (!parse2dCoordinate(tokeniser, 3, position))
        return false;
    if (!match(tokens[8], "radius"))
    {
        errorStream() << "9th item must be 'radius'";
        return fail(tokeniser);
    }
    double radius = 0.0;
    if (!parseFloat(tokeniser, 9, radius))
        return false;
    if (!(radius > 0.0))
    {
        errorStream() << "radius must be greater than zero";
        return fail(tokeniser);
    }
    beacon(position, static_cast<float>(radius));
    return true;
}

// Takes two beacon numbers and an optional "one-way".
bool ObstacleFileReader::parseArc(UtlLineTokeniser& tokeniser)
{
    if (!checkItemCount(tokeniser, 3, 4))
        return false;
    const UtlLineTokeniser::Tokens& tokens = tokeniser.tokens();
    std::int32_t numbers[2] = {0, 0};
    for (int i = 0; i < 2; ++i)
    {
        if (!parseInt(tokeniser, std::size_t(i + 1), numbers[i]))
            return false;
        // The count covers only the beacons read so far in this graph, so an arc cannot name one
        // that is declared further down.
        if (numbers[i] < 1 || static_cast<std::uint32_t>(numbers[i]) > beaconCount_)
        {
            errorStream() << "Beacon index out of range: " << numbers[i];
            return fail(tokeniser);
        }
    }
    if (numbers[0] == numbers[1])
    {
        errorStream() << "Arc cannot join same beacon";
        return fail(tokeniser);
    }
    bool oneWay = false;
    if (tokens.size() == 4)
    {
        if (!match(tokens[3], "one-way"))
        {
            errorStream() << "Unrecognised keyword '" << tokens[3] << "' ('one-way' expected)";
            return fail(tokeniser);
        }
        oneWay = true;
    }
    // The file counts beacons from 1 and the hook from 0, so "arc 1 3" is passed on as 0 and 2.
    arc(static_cast<std::uint32_t>(numbers[0] - 1), static_cast<std::uint32_t>(numbers[1] - 1), oneWay);
    return true;
}

// Lends the hooks their target and beacon list for the length of one read. The list is local and
// does not own the beacons, so both pointers are cleared before it goes.
bool W4dObstacleFileReader::read(W4dSpaceData& spaceData, const SysPathName& path)
{
    ctl_vector<W4dSpaceBeacon*> beacons;
    beacons.reserve(256);
    pTarget_ = &spaceData;
    pBeacons_ = &beacons;
    const bool ok = ObstacleFileReader::read(path);
    pBeacons_ = nullptr;
    pTarget_ = nullptr;
    return ok;
}

void W4dObstacleFileReader::circle(const MexCircle2d& circle, float minHeight, float maxHeight, std::uint32_t mask,
                                   std::int32_t importance)
{
    // The target is set only during read, so this hook and those below must not be called at other
    // times.
    pTarget_->add(new W4dSpaceCircleObstacle(circle, minHeight, maxHeight, mask, importance));
}

void W4dObstacleFileReader::barrier(const MexPoint2d& from, const MexPoint2d& to, std::int32_t openSide,
                                    float minHeight, float maxHeight, std::uint32_t mask, std::int32_t importance)
{
    pTarget_->add(new W4dSpaceBarrierObstacle(from, to, openSide, minHeight, maxHeight, mask, importance));
}

void W4dObstacleFileReader::beacon(const MexPoint2d& position, float radius)
{
    W4dSpaceBeacon* pBeacon = new W4dSpaceBeacon(position, radius);
    // The same beacon goes into the list and the space, as an arc needs the pointer later on.
    pBeacons_->push_back(pBeacon);
    pTarget_->add(pBeacon);
}

// parseArc has checked both indices against the beacons counted in the current graph. The list is
// at least that long, because a beacon that is counted but not added ends the read.
void W4dObstacleFileReader::arc(std::uint32_t from, std::uint32_t to, bool oneWay)
{
    // The indices count in the current graph while the list holds the whole file's beacons: those
    // of a second graph name the first graph's beacons, as files written for this rely on.
    pTarget_->add(new W4dSpaceArc((*pBeacons_)[from], (*pBeacons_)[to], oneWay ? 1 : 0));
}

// Makes a separate obstacle of each sub-polygon, all with the same heights, mask and importance.
// The indices are used without a check here, so they must have passed the one in parsePolygon.
void W4dObstacleFileReader::polygon(const MexPoint2d& centre, const Points& vertices, const SubPolygons& subPolygons,
                                    float minHeight, float maxHeight, std::uint32_t mask, std::int32_t importance)
{
    for (const Indices& indices : subPolygons)
    {
        Points moved;
        moved.reserve(indices.size());
        for (std::uint32_t index : indices)
            moved.emplace_back(vertices[index].x() + centre.x(), vertices[index].y() + centre.y());
        pTarget_->add(new W4dSpacePolygonObstacle(moved, minHeight, maxHeight, mask, importance));
    }
}
