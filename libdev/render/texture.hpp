#pragma once

// A texture: a value handle on a shared texture body of the texture manager, counted per body.
// The default handle is the "no texture" body (id 0).

#include <cstdint>
#include <iosfwd>

class PerOstream;
class PerIstream;
class RenITexBody;
class RenTXWLayout;
class string;

class RenTexture
{
public:
    RenTexture();
    explicit RenTexture(std::uint32_t id);
    RenTexture(const RenTexture& other);
    RenTexture& operator=(const RenTexture& other);
    ~RenTexture();

    bool isNull() const;
    std::uint32_t id() const;
    std::uint32_t width() const;
    std::uint32_t height() const;
    const string& fileName() const;
    bool hasAlpha() const;
    bool isTranslucent() const;
    bool isBilinear() const;
    bool isEnvironmentMap() const;
    void setBilinear(bool on);
    void setEnvironmentMap(bool on);
    // The one-bit-alpha mark of the shared body: every handle on it sees the change.
    bool oneBitAlpha() const;
    void setOneBitAlpha(bool on);
    bool hasLayout() const;
    const RenTXWLayout* layout() const;

    RenITexBody& body() const { return *pBody_; }

    bool operator==(const RenTexture& other) const { return pBody_ == other.pBody_; }

    static const char* perClassName() { return "RenTexture"; }
    friend void perWrite(PerOstream& out, const RenTexture& texture);
    friend void perRead(PerIstream& in, RenTexture& texture);

    friend std::ostream& operator<<(std::ostream& out, const RenTexture& texture);

private:
    RenITexBody* pBody_;
};
