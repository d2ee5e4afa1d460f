#include "game/logic/scenario/helpers.hpp"

#include "utility/linetokeniser.hpp"
#include "world/manager.hpp"

double worldTimeNow()
{
    static const W4dManager& manager = W4dManager::instance();
    return manager.time();
}

int actorDefaultSetting5()
{
    return 5;
}

int actorDefaultSetting3()
{
    return 3;
}

bool readTypeList(ctl_vector<string>& names, UtlLineTokeniser& tokeniser)
{
    for (; !tokeniser.finished() && !tokeniser.tokens().empty(); tokeniser.parseNextLine())
    {
        const UtlLineTokeniser::Tokens& tokens = tokeniser.tokens();
        const string& first = tokens[0];
        if (first == "}")
            break;
        if (first == "{" || first == "type" || first == "types" || first == "if_morphed_deactivate_types")
            continue;
        names.reserve(names.size() + tokens.size());
        for (const string& token : tokens)
            names.push_back(token);
    }
    return true;
}
