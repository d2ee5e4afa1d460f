/*
 * Turns a multi-texture file into a list of RenMTGeneric techniques and hands out copies of the
 * best match for a device. The path constructor runs read, which shares one tokeniser with each
 * RenMTGeneric constructor; a persistent load fills the list from the stream instead, without
 * calling read. choose then calls pick once or twice over that list. The copy it returns holds a
 * counted reference to this object, which RenMTGeneric::afterPersistentLoad uses to choose again.
 */
#include "render/mtalternatives.hpp"

#include "render/device.hpp"
#include "render/mtgeneric.hpp"

#include "persistence/countedptr.hpp"
#include "persistence/persistence.hpp"
#include "persistence/vector.hpp"
#include "utility/linetokeniser.hpp"
#include "utility/textutilities.hpp"
#include "utility/tokeniserparser.hpp"

#include <ostream>
#include <string>

RenIMTAlternatives::RenIMTAlternatives(const SysPathName& path) : path_(path)
{
    alternatives_.setPendingReserve(4);
    read();
}

RenIMTAlternatives::RenIMTAlternatives(PerConstructor)
{
    alternatives_.setPendingReserve(4);
}

RenIMTAlternatives::~RenIMTAlternatives() = default;

void RenIMTAlternatives::read()
{
    const std::string text = "Parsing multi-texture effects from " + std::string(path_.pathname()) + "\n";
    utlReportInformation(text.c_str());
    if (!path_.existsAsFile())
        return;

    UtlLineTokeniser tokeniser(path_, UtlLineTokeniser::CONVERT_TO_LOWER_CASE);
    UtlTokeniserParser checker;
    while (!tokeniser.finished())
    {
        const UtlLineTokeniser::Tokens& tokens = tokeniser.tokens();
        if (tokens[0] == "multitexture")
        {
            if (checker.checkItemCount(tokeniser, 1, 1))
            {
                const std::string reading = "Reading multi-texture effect " + std::to_string(alternatives_.size()) +
                                            " from " + std::string(path_.pathname()) + ", line no. " +
                                            std::to_string(tokeniser.lineNumber()) + "\n";
                utlReportInformation(reading.c_str());
                // RenMTGeneric reads its whole block through this tokeniser and stops on the
                // closing line, so the parseNextLine at the end of the loop moves on to what
                // follows the block.
                alternatives_.push_back(CtlCountedPtr<RenMultiTexture>(new RenMTGeneric(tokeniser)));
            }
        }
        else if (tokens[0] == "globaltexturecompatible")
        {
            // Without this line in the file the flag keeps its default of true; any value but
            // "true" clears it, so "yes" gives false.
            if (checker.checkItemCount(tokeniser, 2, 2))
                globalTextureCompatible_ = tokens[1] == "true";
        }
        tokeniser.parseNextLine();
    }
}

CtlCountedPtr<RenMultiTexture> RenIMTAlternatives::choose(RenDevice* pDevice)
{
    CtlCountedPtr<RenMultiTexture> chosen;
    // Without a device nothing can be rendered.
    if (!pDevice)
        return chosen;
    // The global texture goes before quality: an alternative of quality 1 that fits together with
    // it wins over one of quality 3 that fits only without it.
    if (globalTextureCompatible_ && pDevice->hasGlobalTexture())
        chosen = pick(pDevice, true);
    if (!chosen.isSet())
        chosen = pick(pDevice, false);
    return chosen;
}

CtlCountedPtr<RenMultiTexture> RenIMTAlternatives::pick(RenDevice* pDevice, bool withGlobalTexture)
{
    RenMultiTexture* pTaken = nullptr;
    for (const CtlCountedPtr<RenMultiTexture>& alternative : alternatives_)
    {
        if (!alternative.isSet() || !alternative->canRender(pDevice, withGlobalTexture))
            continue;
        // The strict comparison keeps the earlier of equals: qualities 2, 5, 5 leave the first 5
        // taken.
        if (!pTaken || alternative->quality() > pTaken->quality())
            pTaken = alternative.operator->();
    }
    // Only generic techniques come from a file.
    auto* pGeneric = dynamic_cast<RenMTGeneric*>(pTaken);
    if (!pGeneric)
        return CtlCountedPtr<RenMultiTexture>();
    auto* pCopy = new RenMTGeneric(*pGeneric);
    // Just the copy is given the back reference. If a stored technique had it, that technique and
    // this object would hold each other and neither count would reach zero.
    pCopy->setAlternatives(CtlIntrusiveCountedPtr<RenIMTAlternatives>(this));
    return CtlCountedPtr<RenMultiTexture>(pCopy);
}

void perWrite(PerOstream& out, const RenIMTAlternatives& alternatives)
{
    out << &alternatives.alternatives_;
    out << alternatives.path_;
    out << alternatives.globalTextureCompatible_;
}

void perRead(PerIstream& in, RenIMTAlternatives& alternatives)
{
    RenIMTAlternatives::Alternatives* pRead = nullptr;
    perReadOwnedPointer(in, pRead);
    // Cleared first, so that a null pointer in the stream leaves an empty list.
    alternatives.alternatives_.clear();
    if (pRead)
    {
        alternatives.alternatives_ = std::move(*pRead);
        delete pRead;
    }
    in >> alternatives.path_;
    in >> alternatives.globalTextureCompatible_;
}

std::ostream& operator<<(std::ostream& out, const RenIMTAlternatives& alternatives)
{
    out << "multi-texture alternatives of " << alternatives.path_.pathname() << " ("
        << alternatives.alternatives_.size() << ")"
        << (alternatives.globalTextureCompatible_ ? ", global texture compatible" : "") << '\n';
    for (const CtlCountedPtr<RenMultiTexture>& alternative : alternatives.alternatives_)
        if (alternative.isSet())
            out << *alternative;
    return out;
}
