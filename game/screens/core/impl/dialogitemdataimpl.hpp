#pragma once
// VLGuiDialogItemDataImpl: the values of one dialog item or prototype item. Eight built-in
// properties live in their own fields; every other property line of the item's block goes to the
// store of named properties: single-valued (the name alone or one value) or multi-valued (two or
// more), a name in at most one of the two, each kept in the order its name was first stored.
// Names and values are pooled once in the module's string pool, so lookups compare handles; the
// two stores exist only for items that use them.

#include "containers/string.hpp"
#include "containers/vector.hpp"
#include "maths/transform2d.hpp"
#include "maths/vec3.hpp"
#include "utility/pooledstring.hpp"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string_view>

class UtlStringSet;

// The pool of the named properties' names and values, shared by every item; made on first use.
UtlStringSet& vlGuiDialogItemStrings();

class VLGuiDialogItemDataImpl
{
public:
    VLGuiDialogItemDataImpl();
    // A deep copy: later changes to either do not reach the other.
    VLGuiDialogItemDataImpl(const VLGuiDialogItemDataImpl& other);
    VLGuiDialogItemDataImpl& operator=(const VLGuiDialogItemDataImpl&) = delete;
    ~VLGuiDialogItemDataImpl();

    // One property line: token 0 is the name, the rest its values. A built-in name (any case)
    // with too few values, or an unknown alignment word, leaves the item unchanged and answers
    // false; any other name is stored as a named property, unchanged (dialog files hand it over
    // in lower case).
    bool parseProperty(const ctl_vector<string>& tokens);

    // The name is lower-cased first.
    bool hasProperty(std::string_view name) const;
    // The values in order; one empty value for a name given alone; empty when absent.
    ctl_vector<string> property(std::string_view name) const;

    const MexTransform2d& transform() const { return transform_; }
    const MexVec3& scale() const { return scale_; }
    float depth() const { return depth_; }
    const string& model() const { return model_; }
    const string& font() const { return font_; }
    const string& gainFocusSound() const { return gainFocusSound_; }
    std::int32_t horizontalAlignment() const { return horizontalAlignment_; }

    // The named properties, in store order: single-valued first.
    std::size_t nSingleProperties() const;
    std::size_t nListProperties() const;

    friend std::ostream& operator<<(std::ostream& out, const VLGuiDialogItemDataImpl& impl);

private:
    struct SingleProperty
    {
        UtlPooledString name;
        UtlPooledString value;
    };
    struct ListProperty
    {
        UtlPooledString name;
        ctl_vector<UtlPooledString> values;
    };
    using SingleProperties = ctl_vector<SingleProperty>;
    using ListProperties = ctl_vector<ListProperty>;

    void storeNamedProperty(const ctl_vector<string>& tokens);
    const SingleProperty* findSingle(const UtlPooledString& name) const;
    const ListProperty* findList(const UtlPooledString& name) const;

    MexTransform2d transform_;
    MexVec3 scale_{1.0f, 1.0f, 1.0f};
    float depth_ = 0.0f;
    string model_;
    string font_;
    string gainFocusSound_;
    std::int32_t horizontalAlignment_ = 1;
    std::unique_ptr<SingleProperties> pSingleProperties_;
    std::unique_ptr<ListProperties> pListProperties_;
};
