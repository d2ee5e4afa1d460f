#include "navigation/locomotionanimator.hpp"

NavLocomotionAnimator::~NavLocomotionAnimator() = default;
