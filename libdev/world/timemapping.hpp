#pragma once
// W4dTimeMapping: how a walking animation stretches the motion plans it plays: the mapped time
// of a time and the mapped duration of a duration. Held by counted pointer.

class W4dTimeMapping
{
public:
    virtual ~W4dTimeMapping() = default;
    virtual double mappedTime(double time) const = 0;
    virtual double mappedDuration(double duration) const = 0;

protected:
    W4dTimeMapping() = default;
    W4dTimeMapping(const W4dTimeMapping&) = default;
    W4dTimeMapping& operator=(const W4dTimeMapping&) = default;
};
