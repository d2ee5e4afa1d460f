/*
 * Defines the virtual destructor that lets route actors be deleted through this interface.
 */
#include "navigation/routeactor.hpp"

NavRouteActor::~NavRouteActor() = default;
