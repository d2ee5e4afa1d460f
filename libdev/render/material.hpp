#pragma once

// The material value: a handle on a counted, interned body. Copies share the body; every
// setter copies on write, so materials of equal content keep sharing one body and equality
// and order of sharable materials are pointer comparisons.

#include "render/colour.hpp"

#include <cstdint>
#include <iosfwd>

class RenIMatBody;

class RenMaterial
{
public:
    struct Private
    {
    };

    // The manager's default body.
    RenMaterial();
    // A body of its own, never interned, changed in place.
    explicit RenMaterial(Private);
    // The interned body of that diffuse and ambient colour.
    explicit RenMaterial(const RenColour& colour);
    RenMaterial(const RenMaterial& other);
    RenMaterial& operator=(const RenMaterial& other);
    ~RenMaterial();

    void makeUnique();
    void makeUniqueUnshared();

    RenColour diffuse() const;
    RenColour emissive() const;
    RenColour specular() const;
    bool isDiffuseBlack() const;
    bool sameColours(const RenMaterial& other) const;
    bool hasAlpha() const;
    bool isTranslucent() const;

    void setDiffuse(const RenColour& colour);
    void setSpecular(const RenColour& colour);
    void setEmissive(const RenColour& colour);
    // Kept negated.
    void setCoplanarPriority(int priority);
    void setSortPriority(std::int16_t priority);
    void setBilinear(bool on);
    void setInterMeshCoplanar(bool on);
    void setAbsoluteAlphaSort(bool on);
    // Additive blending (destination ONE) instead of INVSRCALPHA.
    void setAdditiveAlpha(bool on);

    const RenIMatBody& body() const noexcept { return *pBody_; }
    RenIMatBody& privateBody() noexcept { return *pBody_; }

    bool operator==(const RenMaterial& other) const;
    bool operator!=(const RenMaterial& other) const { return !(*this == other); }
    bool operator<(const RenMaterial& other) const;

    friend std::ostream& operator<<(std::ostream& out, const RenMaterial& material);

private:
    template <class Change>
    void change(Change&& apply);
    template <class Change>
    void changeBody(RenIMatBody* pBody, Change&& apply);
    void take(RenIMatBody* pBody);
    void drop();

    RenIMatBody* pBody_ = nullptr;
};
