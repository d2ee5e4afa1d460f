#pragma once
// Asked by the texture loader for the size to load an image file at; 0 by 0 keeps the file's
// own size.

#include <cstdint>
#include <string_view>

class RenTextureSizePolicy
{
public:
    virtual ~RenTextureSizePolicy() = default;
    virtual void sizeFor(std::string_view path, std::uint32_t* pWidth, std::uint32_t* pHeight) const = 0;
};
