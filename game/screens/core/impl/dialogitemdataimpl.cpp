#include "game/screens/core/impl/dialogitemdataimpl.hpp"

#include "base/debugprint.hpp"
#include "maths/point2d.hpp"
#include "maths/radians.hpp"
#include "utility/stringset.hpp"
#include "utility/textutilities.hpp"

#include <algorithm>
#include <ostream>

namespace
{
constexpr double PI = 3.141592653589793;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The longest prefix of the token that reads as a decimal number ([+-] digits [. digits] or
// [+-] . digits, then an optional exponent), as the C library reads it in the "C" locale; 0 when
// the token does not begin with one.
double leadingDecimal(std::string_view text)
{
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    std::size_t digits = 0;
    while (i < text.size() && isDigit(text[i]))
        ++i, ++digits;
    if (i < text.size() && text[i] == '.')
    {
        std::size_t j = i + 1;
        std::size_t fraction = 0;
        while (j < text.size() && isDigit(text[j]))
            ++j, ++fraction;
        if (digits + fraction > 0)
            i = j;
        digits += fraction;
    }
    if (digits == 0)
        return 0.0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E'))
    {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        const std::size_t exponentStart = j;
        while (j < text.size() && isDigit(text[j]))
            ++j;
        if (j > exponentStart)
            i = j;
    }
    double value = 0.0;
    utlStringToDouble(text.substr(0, i), &value);
    return value;
}

float floatOf(const string& token)
{
    return static_cast<float>(leadingDecimal(token.view()));
}

bool sameIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

// The pooled handle of an existing text: false when the pool has never seen it, so that
// lookups of unknown names do not grow the pool.
bool pooledLowerCase(std::string_view name, UtlPooledString* pHandle)
{
    string lower(name);
    utlToLower(lower);
    return vlGuiDialogItemStrings().find(lower.view(), *pHandle);
}
} // namespace

UtlStringSet& vlGuiDialogItemStrings()
{
    static UtlStringSet strings;
    return strings;
}

VLGuiDialogItemDataImpl::VLGuiDialogItemDataImpl() = default;

VLGuiDialogItemDataImpl::VLGuiDialogItemDataImpl(const VLGuiDialogItemDataImpl& other)
    : transform_(other.transform_), scale_(other.scale_), depth_(other.depth_), model_(other.model_),
      font_(other.font_), gainFocusSound_(other.gainFocusSound_), horizontalAlignment_(other.horizontalAlignment_)
{
    if (other.pSingleProperties_)
        pSingleProperties_ = std::make_unique<SingleProperties>(*other.pSingleProperties_);
    if (other.pListProperties_)
        pListProperties_ = std::make_unique<ListProperties>(*other.pListProperties_);
}

VLGuiDialogItemDataImpl::~VLGuiDialogItemDataImpl() = default;

bool VLGuiDialogItemDataImpl::parseProperty(const ctl_vector<string>& tokens)
{
    if (tokens.empty())
        return false;
    const std::string_view name = tokens[0].view();
    const std::size_t n = tokens.size();
    const auto is = [name](std::string_view keyword) { return sameIgnoringCase(name, keyword); };

    if (is("position"))
    {
        if (n < 3)
            return false;
        transform_.setPosition(MexPoint2d(floatOf(tokens[1]), floatOf(tokens[2])));
    }
    else if (is("orientation"))
    {
        if (n < 2)
            return false;
        transform_.setRotation(MexRadians(static_cast<float>(leadingDecimal(tokens[1].view()) * PI / 180.0)));
    }
    else if (is("depth"))
    {
        if (n < 2)
            return false;
        depth_ = floatOf(tokens[1]);
    }
    else if (is("scale"))
    {
        if (n < 4)
            return false;
        scale_ = MexVec3(floatOf(tokens[1]), floatOf(tokens[2]), floatOf(tokens[3]));
    }
    else if (is("model") || is("font") || is("gain_focus_sound"))
    {
        if (n < 2)
            return false;
        string& text = is("model") ? model_ : is("font") ? font_ : gainFocusSound_;
        text = tokens[1];
    }
    else if (is("halign"))
    {
        if (n < 2)
            return false;
        const std::string_view word = tokens[1].view();
        if (sameIgnoringCase(word, "left"))
            horizontalAlignment_ = 0;
        else if (sameIgnoringCase(word, "centre"))
            horizontalAlignment_ = 1;
        else if (sameIgnoringCase(word, "right"))
            horizontalAlignment_ = 2;
        else
            return false;
    }
    else
        storeNamedProperty(tokens);
    return true;
}

void VLGuiDialogItemDataImpl::storeNamedProperty(const ctl_vector<string>& tokens)
{
    UtlStringSet& strings = vlGuiDialogItemStrings();
    const UtlPooledString name = strings.insert(tokens[0].view());
    const auto sameName = [&name](const auto& entry) { return entry.name == name; };

    if (tokens.size() <= 2)
    {
        const UtlPooledString value = tokens.size() == 2 ? strings.insert(tokens[1].view()) : strings.emptyString();
        if (!pSingleProperties_)
            pSingleProperties_ = std::make_unique<SingleProperties>();
        const auto found = std::find_if(pSingleProperties_->begin(), pSingleProperties_->end(), sameName);
        if (found != pSingleProperties_->end())
            found->value = value;
        else
            pSingleProperties_->push_back(SingleProperty{name, value});
        if (pListProperties_)
        {
            const auto listed = std::find_if(pListProperties_->begin(), pListProperties_->end(), sameName);
            if (listed != pListProperties_->end())
                pListProperties_->erase(listed);
        }
        return;
    }

    ctl_vector<UtlPooledString> values;
    values.reserve(tokens.size() - 1);
    for (std::size_t i = 1; i < tokens.size(); ++i)
        values.push_back(strings.insert(tokens[i].view()));
    if (!pListProperties_)
        pListProperties_ = std::make_unique<ListProperties>();
    const auto found = std::find_if(pListProperties_->begin(), pListProperties_->end(), sameName);
    if (found != pListProperties_->end())
        found->values = std::move(values);
    else
        pListProperties_->push_back(ListProperty{name, std::move(values)});
    if (pSingleProperties_)
    {
        const auto single = std::find_if(pSingleProperties_->begin(), pSingleProperties_->end(), sameName);
        if (single != pSingleProperties_->end())
            pSingleProperties_->erase(single);
    }
}

const VLGuiDialogItemDataImpl::SingleProperty* VLGuiDialogItemDataImpl::findSingle(const UtlPooledString& name) const
{
    if (!pSingleProperties_)
        return nullptr;
    for (const SingleProperty& entry : *pSingleProperties_)
        if (entry.name == name)
            return &entry;
    return nullptr;
}

const VLGuiDialogItemDataImpl::ListProperty* VLGuiDialogItemDataImpl::findList(const UtlPooledString& name) const
{
    if (!pListProperties_)
        return nullptr;
    for (const ListProperty& entry : *pListProperties_)
        if (entry.name == name)
            return &entry;
    return nullptr;
}

bool VLGuiDialogItemDataImpl::hasProperty(std::string_view name) const
{
    UtlPooledString handle;
    return pooledLowerCase(name, &handle) && (findSingle(handle) || findList(handle));
}

ctl_vector<string> VLGuiDialogItemDataImpl::property(std::string_view name) const
{
    ctl_vector<string> values;
    UtlPooledString handle;
    if (!pooledLowerCase(name, &handle))
        return values;
    if (const SingleProperty* pSingle = findSingle(handle))
        values.push_back(pSingle->value.text());
    else if (const ListProperty* pList = findList(handle))
    {
        values.reserve(pList->values.size());
        for (const UtlPooledString& value : pList->values)
            values.push_back(value.text());
    }
    return values;
}

std::size_t VLGuiDialogItemDataImpl::nSingleProperties() const
{
    return pSingleProperties_ ? pSingleProperties_->size() : 0;
}

std::size_t VLGuiDialogItemDataImpl::nListProperties() const
{
    return pListProperties_ ? pListProperties_->size() : 0;
}

std::ostream& operator<<(std::ostream& out, const VLGuiDialogItemDataImpl& impl)
{
    baseWriteDebugStart(out, "VLGuiDialogItemDataImpl", &impl);
    baseWriteDebugEnd(out, "VLGuiDialogItemDataImpl", &impl);
    return out;
}
