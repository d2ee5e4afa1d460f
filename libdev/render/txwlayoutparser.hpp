#pragma once

// Reads a "TextureWelder" layout file. Its messages go to the reader base's error channel; any
// fault gives no layout.

#include "system/pathname.hpp"
#include "utility/tokeniserparser.hpp"

#include <iosfwd>
#include <memory>

class RenTXWLayout;
class UtlLineTokeniser;

class RenTXWLayoutParser : public UtlTokeniserParser
{
public:
    explicit RenTXWLayoutParser(const SysPathName& path);
    ~RenTXWLayoutParser();

    // The layout read from disk, or null.
    std::unique_ptr<RenTXWLayout> parse();

    friend std::ostream& operator<<(std::ostream& out, const RenTXWLayoutParser& parser);

private:
    bool parseStructure(UtlLineTokeniser& tokeniser);
    bool parseSection(UtlLineTokeniser& tokeniser, std::size_t tokenCount, const char* eofText,
                      const char* invalidText, bool addRegions);
    bool fail(UtlLineTokeniser& tokeniser, const char* text);

    SysPathName path_;
    std::unique_ptr<RenTXWLayout> pLayout_;
};
