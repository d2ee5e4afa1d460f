/*
 * Compares the body's movement with playing_ at each update and acts only when they disagree: the
 * animation starts once when the body comes to rest and is cleared once when it sets off, so
 * repeated updates never restart it.
 */
#include "game/screens/campaign/standanimationplayer.hpp"

#include "game/data/entityplans.hpp"

#include "navigation/mobileactor.hpp"
#include "world/animationtable.hpp"
#include "world/entity.hpp"
#include "world/manager.hpp"

VLGuiStandAnimationPlayer::VLGuiStandAnimationPlayer(NavMobileActor& body) : body_(body)
{
    findEntityPlan(body.entity(), "Stand", &pStand_);
    update();
}

void VLGuiStandAnimationPlayer::update()
{
    if (!pStand_)
        return;
    const bool idle = !body_.isMoving() || body_.hasArrived();
    if (idle && !playing_)
    {
        pStand_->play(&body_.entity(), W4dManager::instance().time(), 0xFFFFFFFFu, STAND_ANIMATION_ID);
        playing_ = true;
    }
    else if (playing_ && !idle)
    {
        body_.entity().clearAnimation(STAND_ANIMATION_ID);
        playing_ = false;
    }
}
