/*
 * Turns the property lines of one dialog item into values that can be queried. parseProperty fills
 * a field for a built-in name and passes any other line to storeNamedProperty, which puts it in
 * the single or the list store and drops the same name from the other. hasProperty and property
 * turn a name into its pooled handle and then scan the two stores for it. Items share one string
 * pool, so equal handles stand for equal text across them.
 */
#include "game/screens/core/impl/dialogitemdataimpl.hpp"

#include "base/debugprint.hpp"
#include "maths/point2d.hpp"
#include "maths/radians.hpp"
#include "utility/stringset.hpp"
#include "utility/textutilities.hpp"
#include "utility/tokeniserparser.hpp"

#include <algorithm>
#include <ostream>

namespace
{
constexpr double PI = 3.141592653589793;

// Numbers of item lines: the longest leading decimal number of the token, 0 when there is none.
float floatOf(const string& token)
{
    return static_cast<float>(utlLeadingDecimal(token.view()));
}

// The pooled handle of an existing text: false when the pool has never seen it, so that
// lookups of unknown names do not grow the pool.
bool pooledLowerCase(std::string_view name, UtlPooledString* pHandle)
{
    // Lower-casing works on a copy, so the caller's text stays as it was.
    string lower(name);
    utlToLower(lower);
    // The handle has a meaning only when this answers true; callers must test the result before
    // they use it.
    return vlGuiDialogItemStrings().find(lower.view(), *pHandle);
}
} // namespace

UtlStringSet& vlGuiDialogItemStrings()
{
    // Built on the first call and kept until the program ends, so handles held by items stay
    // usable whichever item asked first.
    static UtlStringSet strings;
    return strings;
}

VLGuiDialogItemDataImpl::VLGuiDialogItemDataImpl() = default;

// The stores sit behind unique_ptr, so the copy is written by hand. A field added to the class
// must be added to this list too, or copies silently get its default value.
VLGuiDialogItemDataImpl::VLGuiDialogItemDataImpl(const VLGuiDialogItemDataImpl& other)
    : transform_(other.transform_), scale_(other.scale_), depth_(other.depth_), model_(other.model_),
      font_(other.font_), gainFocusSound_(other.gainFocusSound_), horizontalAlignment_(other.horizontalAlignment_)
{
    // An item without named properties has a null store, and its copy keeps it null.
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
    // The count includes the name: "position 10 20" has n = 3. Surplus values of a built-in
    // property are ignored.
    const std::size_t n = tokens.size();
    const auto is = [name](std::string_view keyword) { return UtlTokeniserParser::match(name, keyword); };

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
        // Degrees in the file become radians: 90 gives 90 * PI / 180, about 1.5708. The product is
        // formed in double and narrowed once.
        transform_.setRotation(MexRadians(static_cast<float>(utlLeadingDecimal(tokens[1].view()) * PI / 180.0)));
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
        // All three texts are set alike, so only the target differs; the last branch can only be
        // the sound.
        string& text = is("model") ? model_ : is("font") ? font_ : gainFocusSound_;
        text = tokens[1];
    }
    else if (is("halign"))
    {
        if (n < 2)
            return false;
        const std::string_view word = tokens[1].view();
        // Stored as 0 for left, 1 for centre and 2 for right.
        if (UtlTokeniserParser::match(word, "left"))
            horizontalAlignment_ = 0;
        else if (UtlTokeniserParser::match(word, "centre"))
            horizontalAlignment_ = 1;
        else if (UtlTokeniserParser::match(word, "right"))
            horizontalAlignment_ = 2;
        else
            return false;
    }
    else
        storeNamedProperty(tokens);
    return true;
}

// The last line for a name wins, whatever its number of values. After "hint a b" and then "hint
// c", the list entry is gone and the single store holds "c". The name is pooled as given while
// lookups lower-case theirs, so callers must pass it in lower case.
void VLGuiDialogItemDataImpl::storeNamedProperty(const ctl_vector<string>& tokens)
{
    UtlStringSet& strings = vlGuiDialogItemStrings();
    const UtlPooledString name = strings.insert(tokens[0].view());
    const auto sameName = [&name](const auto& entry) { return entry.name == name; };

    if (tokens.size() <= 2)
    {
        // A name given alone gets the pool's empty string, so it still counts as present.
        const UtlPooledString value = tokens.size() == 2 ? strings.insert(tokens[1].view()) : strings.emptyString();
        if (!pSingleProperties_)
            pSingleProperties_ = std::make_unique<SingleProperties>();
        // Overwriting the entry in place keeps its position in the store order.
        const auto found = std::find_if(pSingleProperties_->begin(), pSingleProperties_->end(), sameName);
        if (found != pSingleProperties_->end())
            found->value = value;
        else
            pSingleProperties_->push_back(SingleProperty{name, value});
        // Without this the name would stand in both stores and be counted twice.
        if (pListProperties_)
        {
            const auto listed = std::find_if(pListProperties_->begin(), pListProperties_->end(), sameName);
            if (listed != pListProperties_->end())
                pListProperties_->erase(listed);
        }
        return;
    }

    ctl_vector<UtlPooledString> values;
    // Token 0 is the name, so four tokens give three values.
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
    // An older single value has to go, because property looks at the single store first and would
    // hide the new list.
    if (pSingleProperties_)
    {
        const auto single = std::find_if(pSingleProperties_->begin(), pSingleProperties_->end(), sameName);
        if (single != pSingleProperties_->end())
            pSingleProperties_->erase(single);
    }
}

// The pointer leads into the vector, so storing another property can invalidate it; use it at
// once.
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
    // The searches run only once the handle is found; a name that the pool lacks cannot belong to
    // an item.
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
    // A store that was never made counts as 0, the same as one whose entries were all erased.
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
