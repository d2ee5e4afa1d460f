#pragma once
// VLGuiStandAnimationPlayer: plays "Stand" on a navigation body's entity while the body stands
// (not moving, or arrived), endless under animation id 778 from the world clock's time, and takes
// those plans off again as soon as it walks. An entity without "Stand" plays nothing ever.

#include <cstdint>

class NavMobileActor;
class W4dEntityAnimation;

class VLGuiStandAnimationPlayer
{
public:
    static constexpr std::uint32_t STAND_ANIMATION_ID = 778;

    // One update at once.
    explicit VLGuiStandAnimationPlayer(NavMobileActor& body);

    void update();
    bool isPlaying() const { return playing_; }
    bool hasStand() const { return pStand_ != nullptr; }

private:
    NavMobileActor& body_;
    W4dEntityAnimation* pStand_ = nullptr;
    bool playing_ = false;
};
