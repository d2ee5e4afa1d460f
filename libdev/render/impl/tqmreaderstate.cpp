/*
 * Collects what one read of a mesh file produces besides its grammar: diagnostics, counts and
 * finished mesh objects. Messages pass through log(), which appends them to the caller's log if
 * there is one, while the counts are kept either way. The scanner's messages also go to a standard
 * stream at once. report() sums up the counts, so it belongs after the parse.
 */
#include "render/impl/tqmreaderstate.hpp"

#include "render/impl/tqmgrammar.hpp"
#include "utility/textutilities.hpp"

#include <iostream>
#include <sstream>
#include <string>
#include <utility>

TqmReaderState::TqmReaderState(std::istream& in, TqmDiagnosticLog* pLog) : in_(in), pLog_(pLog)
{
}

TqmReaderState::~TqmReaderState() = default;

void TqmReaderState::log(TqmDiagnostic::Kind kind, std::string_view text)
{
    if (pLog_)
        pLog_->push_back(TqmDiagnostic{kind, string(text)});
}

void TqmReaderState::error(const char* pText)
{
    ++errors_;
    log(TqmDiagnostic::ERROR, pText);
}

void TqmReaderState::warning(const char* pText)
{
    ++warnings_;
    log(TqmDiagnostic::WARNING, pText);
}

// Hints change neither count, but they do reach the log when one was given.
void TqmReaderState::hint(const char* pText)
{
    log(TqmDiagnostic::HINT, pText);
}

// Counts the error itself instead of calling error(), which would log the same message a second
// time if both were used.
void TqmReaderState::invalidIdentifier(std::string_view text)
{
    std::ostringstream message;
    message << "Error: Invalid identifier \"" << text << "\" (line:" << lineNumber_ << ",token:" << lineTokens_
            << ")!";
    std::cout << message.str() << std::endl;
    ++errors_;
    // Raised after the message is built, so the number shown is that of the tokens counted before
    // this one: with none yet on the line it reads token:0.
    ++lineTokens_;
    log(TqmDiagnostic::ERROR, message.str());
}

void TqmReaderState::invalidText(std::string_view text)
{
    std::ostringstream message;
    message << "Warning: Invalid text \"" << text << "\"! (line:" << lineNumber_ << ")";
    std::cout << message.str() << std::endl;
    ++warnings_;
    log(TqmDiagnostic::WARNING, message.str());
}

// Adds no line end; the flush keeps the text in order with output written elsewhere.
void TqmReaderState::echo(std::string_view text)
{
    std::cout << text << std::flush;
}

void TqmReaderState::scannerFailure(const char* pText)
{
    std::cerr << pText << std::endl;
    error(pText);
}

// The match is exact, so "+X" is an error. It still yields 1, a usable axis, and the parse can go
// on while the error count records the failure.
std::int32_t TqmReaderState::axisCode(std::string_view name)
{
    static constexpr std::pair<std::string_view, std::int32_t> codes[] = {
        {"+x", 1}, {"-x", -1}, {"+y", 2}, {"-y", -2}, {"+z", 3}, {"-z", -3}};
    for (const auto& [text, code] : codes)
        if (name == text)
            return code;
    error("Invalid axis definition!");
    return 1;
}

// Materials and transform come from pIndependants, all other lists from pGeometry. The four
// arguments must be non-null heap objects that nobody else deletes, and the caller owns the mesh
// returned.
TqmMesh* TqmReaderState::makeMesh(string* pName, string* pParentName, TqmIndependants* pIndependants,
                                  TqmMesh* pGeometry)
{
    TqmMesh* pMesh = new TqmMesh(*pName, *pParentName, pIndependants->transform);
    pMesh->materials() = std::move(pIndependants->materials);
    pMesh->normals() = std::move(pGeometry->normals());
    pMesh->vertices() = std::move(pGeometry->vertices());
    pMesh->faces() = std::move(pGeometry->faces());
    pMesh->faceGroups() = std::move(pGeometry->faceGroups());
    pMesh->ttfs() = std::move(pGeometry->ttfs());
    pMesh->stfs() = std::move(pGeometry->stfs());
    // Only the emptied shells are deleted here, as the lists were moved out above.
    delete pName;
    delete pParentName;
    delete pIndependants;
    delete pGeometry;
    return pMesh;
}

// Merges the separately parsed settings into one new object, which the caller owns; each
// kind-and-priority pair is split into two fields.
TqmMaterialFlags* TqmReaderState::makeFlags(std::int32_t sided, const TqmKindAndPriority& coplanar,
                                            const TqmKindAndPriority& sort, std::int32_t alphaOp,
                                            std::int32_t alphaOverride)
{
    TqmMaterialFlags* pFlags = new TqmMaterialFlags;
    pFlags->coplanarPriority = coplanar.priority;
    pFlags->sortPriority = sort.priority;
    pFlags->sided = sided;
    pFlags->coplanar = coplanar.kind;
    pFlags->sort = sort.kind;
    pFlags->alphaOp = alphaOp;
    pFlags->textureAlphaOverride = alphaOverride;
    return pFlags;
}

void TqmReaderState::report()
{
    // Only a count of exactly 1 takes the singular: "Finished: 1 error, 0 warnings."
    std::string text = "Finished: " + std::to_string(errors_) + (errors_ == 1 ? " error" : " errors") + ", " +
                       std::to_string(warnings_) + (warnings_ == 1 ? " warning." : " warnings.") + "\n";
    utlReportInformation(text.c_str());
}
