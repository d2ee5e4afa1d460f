/*
 * Splits a mesh name into the parts of a cache key, joins them again, and compares and orders the
 * keys.
 */
#include "render/meshid.hpp"

#include <ostream>

RenMeshId::RenMeshId(const SysPathName& path, const string& meshName, double scale) : path_(path), scale_(scale)
{
    // Only the first "X" splits: "wheelXrimXa" gives "wheel" and "rimXa", while a name without one
    // leaves the sub-name empty.
    const string::size_type separator = meshName.find('X');
    if (separator == string::npos)
        name_ = meshName;
    else
    {
        name_ = meshName.substr(0, separator);
        subName_ = meshName.substr(separator + 1);
    }
}

const string& RenMeshId::keyText() const
{
    return subName_.empty() ? name_ : subName_;
}

string RenMeshId::fullMeshName() const
{
    if (subName_.empty())
        return name_;
    string full(name_);
    full += 'X';
    full += subName_;
    return full;
}

bool RenMeshId::operator==(const RenMeshId& other) const
{
    return scale_ == other.scale_ && name_ == other.name_ && subName_ == other.subName_ && path_ == other.path_;
}

bool RenMeshId::operator<(const RenMeshId& other) const
{
    if (scale_ != other.scale_)
        return scale_ < other.scale_;
    if (keyText() != other.keyText())
        return keyText() < other.keyText();
    if (name_ != other.name_)
        return name_ < other.name_;
    if (!(path_ == other.path_))
        return path_ < other.path_;
    // Still needed after key text and name agree: "wheel" and "wheelXwheel" share both and differ
    // only in sub-name. Without this step they would rank as equivalent though operator== tells
    // them apart.
    return subName_ < other.subName_;
}

std::ostream& operator<<(std::ostream& out, const RenMeshId& id)
{
    out << "RenMeshId start" << std::endl;
    out << "path " << id.path_ << " name " << id.name_.c_str() << " sub-name " << id.subName_.c_str() << " scale "
        << id.scale_ << std::endl;
    out << "RenMeshId end" << std::endl;
    return out;
}
