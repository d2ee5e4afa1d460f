#pragma once
// A screen rectangle that, registered with a device, cuts every viewport to itself.

#include <ostream>

class RenDevice;

class RenClipRectangle
{
public:
    RenClipRectangle() = default;
    RenClipRectangle(int x, int y, int width, int height) : x_(x), y_(y), width_(width), height_(height) {}
    ~RenClipRectangle();
    RenClipRectangle(const RenClipRectangle&) = delete;
    RenClipRectangle& operator=(const RenClipRectangle&) = delete;

    void setRectangle(int x, int y, int width, int height);
    void registerWith(RenDevice* pDevice);
    void unregister();
    bool isRegistered() const { return pDevice_ != nullptr; }
    // The device goes first: the rectangle stays, registered nowhere.
    void forgetDevice() { pDevice_ = nullptr; }

    int x() const { return x_; }
    int y() const { return y_; }
    int width() const { return width_; }
    int height() const { return height_; }

    friend std::ostream& operator<<(std::ostream& out, const RenClipRectangle& r);

private:
    int x_ = 0;
    int y_ = 0;
    int width_ = 0;
    int height_ = 0;
    RenDevice* pDevice_ = nullptr;
};
