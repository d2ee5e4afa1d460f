/*
 * Walks an entity's space data, collects an obstacle for each usable shape and hands the
 * collection over in a holder. make() sets the entity and space that the shape callbacks read
 * during visitEntity and clears them afterwards, so the callbacks work only within that call. The
 * list owns its handles until a holder takes them.
 */
#include "navigation/obstaclesetbuilder.hpp"

#include "navigation/obstacle.hpp"
#include "navigation/obstacleholder.hpp"

#include "maths/circle2d.hpp"
#include "maths/transform3d.hpp"
#include "world/entity.hpp"

NavObstacleSetBuilder::NavObstacleSetBuilder()
{
    obstacles_.reserve(16);
}

NavObstacleSetBuilder::~NavObstacleSetBuilder()
{
    // make() empties the list, so handles remain here only when it was cut short, as by an
    // exception.
    for (NavObstacle* pObstacle : obstacles_)
        delete pObstacle;
}

NavObstacleHolder* NavObstacleSetBuilder::make(W4dEntity& entity, NavManager& space)
{
    pEntity_ = &entity;
    pSpace_ = &space;
    visitEntity(entity);
    pEntity_ = nullptr;
    pSpace_ = nullptr;

    NavObstacleHolder* pHolder = nullptr;
    if (obstacles_.size() == 1)
        pHolder = new NavSingleObstacleHolder(obstacles_.front());
    else if (!obstacles_.empty())
        pHolder = new NavObstacleGroupHolder(obstacles_);
    // The holder owns the handles now. Dropping the pointers keeps the destructor from deleting
    // them a second time and lets the builder be used again.
    obstacles_.clear();
    return pHolder;
}

void NavObstacleSetBuilder::circle(const MexCircle2d& circle, float minHeight, float maxHeight, std::uint32_t mask,
                                   std::int32_t importance)
{
    add(new NavCircleObstacle(*pSpace_, circle.centre().x(), circle.centre().y(), circle.radius(), minHeight, maxHeight,
                              pEntity_->globalTransform(), mask),
        importance);
}

void NavObstacleSetBuilder::barrier(const MexPoint2d& from, const MexPoint2d& to, std::int32_t openSide,
                                    float minHeight, float maxHeight, std::uint32_t mask, std::int32_t importance)
{
    add(new NavBarrierObstacle(*pSpace_, from, to, openSide, minHeight, maxHeight, pEntity_->globalTransform(), mask),
        importance);
}

void NavObstacleSetBuilder::polygon(const Points& vertices, float minHeight, float maxHeight, std::uint32_t mask,
                                    std::int32_t importance)
{
    add(new NavPolygonObstacle(*pSpace_, vertices, minHeight, maxHeight, pEntity_->globalTransform(), mask),
        importance);
}

void NavObstacleSetBuilder::add(NavObstacle* pObstacle, std::int32_t importance)
{
    // A refused polygon ends here and never reaches the list, so obstacles in a holder start out
    // with a body.
    if (!pObstacle->body())
    {
        delete pObstacle;
        return;
    }
    // Comes after construction, so it replaces the choice the body made from its shape.
    if (importance != 0)
        pObstacle->setLarge(importance == 1);
    // Ties the body to its entity, through which NavClientDataFilter finds the client data.
    pObstacle->setEntity(pEntity_);
    obstacles_.push_back(pObstacle);
}
