/*
 * Turns stored settings into a live light. apply builds a point or directional light under the
 * entity, picks what it lights from the scope, may move it to a named link, hands it the intensity
 * plan and queues it for deletion if its length is limited. perWrite and perRead must keep the
 * same field order.
 */
#include "world/lightdata.hpp"

#include "maths/transform3d.hpp"
#include "motion/scalarplan.hpp"
#include "persistence/countedptr.hpp"
#include "persistence/persistence.hpp"
#include "world/deletionqueue.hpp"
#include "world/domain.hpp"
#include "world/entity.hpp"
#include "world/light.hpp"

#include <algorithm>
#include <limits>

W4dLightData::W4dLightData(const string& linkName) : linkName_(linkName) {}

W4dLightData::W4dLightData(PerConstructor constructor) : W4dAnimationData(constructor) {}

W4dLightData::~W4dLightData() = default;

void W4dLightData::attenuations(float constant, float linear, float quadratic)
{
    constant_ = constant;
    linear_ = linear;
    quadratic_ = quadratic;
}

void W4dLightData::intensityPlan(const CtlCountedPtr<PhysScalarPlan>& plan)
{
    intensityPlan_ = plan;
}

void W4dLightData::apply(W4dEntity* pEntity, const double& startTime, std::uint32_t repetitions, std::uint32_t)
{
    W4dLight* pLight = nullptr;
    // Any type other than DIRECTIONAL, a stray value read from a stream included, makes a point
    // light.
    if (type_ == DIRECTIONAL)
    {
        pLight = new W4dDirectionalLight(pEntity, direction_);
        pLight->colour(colour_);
    }
    else
    {
        auto* pPoint = new W4dPointLight(pEntity, position_, colour_, range_);
        pPoint->constantAttenuation(constant_);
        pPoint->linearAttenuation(linear_);
        pPoint->quadraticAttenuation(quadratic_);
        pLight = pPoint;
    }
    pLastLight_ = pLight;

    switch (scope_)
    {
    case DOMAIN:
    {
        pLight->scope(W4dLight::LOCAL);
        // For a held entity the domains are looked up through the composite that owns it.
        W4dEntity* pHolder = pEntity->isHeld() && pEntity->owningComposite() ? pEntity->owningComposite() : pEntity;
        bool lit = false;
        W4dDomain* pDomain = nullptr;
        if (pHolder->findContainingDomain(&pDomain) && pDomain)
        {
            pLight->addLitEntity(pDomain);
            lit = true;
        }
        if (pHolder->hasIntersectingDomains())
        {
            for (W4dDomain* pIntersected : pHolder->intersectingDomains())
            {
                pLight->addLitEntity(pIntersected);
                lit = true;
            }
        }
        // The parent is lit only when no domain was found, so an entity outside the domains can
        // still light something.
        if (!lit && pHolder->pParent())
            pLight->addLitEntity(pHolder->pParent());
        break;
    }
    case DOMAIN_COMPOSITE:
    {
        pLight->scope(W4dLight::LOCAL);
        if (pEntity->hasIntersectingDomains())
        {
            // Lights the entities that intersect each domain, not the domain itself as the DOMAIN
            // case does.
            for (W4dDomain* pDomain : pEntity->intersectingDomains())
                for (W4dEntity* pLit : pDomain->intersectingEntities())
                    pLight->addLitEntity(pLit);
        }
        else if (pEntity->pParent())
            pLight->addLitEntity(pEntity->pParent());
        break;
    }
    case GLOBAL:
        // A new light is already GLOBAL, so this call changes nothing. Only this case enables the
        // light here.
        pLight->scope(W4dLight::GLOBAL);
        pLight->enable();
        break;
    case DYNAMIC:
        pLight->scope(W4dLight::DYNAMIC);
        break;
    default:
        pLight->scope(W4dLight::LOCAL);
        pLight->addLitEntity(pEntity);
        break;
    }

    W4dEntity* pLink = nullptr;
    // Comes after the scope, so the lit entities are chosen around pEntity and not around the
    // link.
    if (!linkName_.empty() && pEntity->findLink(linkName_, &pLink) && pLink)
        pLight->attachTo(pLink, MexTransform3d());

    // With a million repeats a 2 second plan lasts about 23 days, so it hardly runs out before the
    // light goes.
    if (intensityPlan_.isSet())
        pLight->intensityPlan(intensityPlan_, startTime, 1000000);

    const double noEnd = noEndLength();
    double length = noEnd;
    // A set lifetime wins over the plan's duration; with neither, the light is not queued. Start
    // 10, 2 repetitions and length 3 delete it at 16.
    if (lifetime_ < noEnd)
        length = lifetime_;
    else if (intensityPlan_.isSet())
        length = intensityPlan_->duration();
    if (length < noEnd)
        W4dDeletionQueue::instance().add(pLight, startTime + double(repetitions) * length);
}

void perWrite(PerOstream& out, const W4dLightData& data)
{
    data.writeBaseFields(out);
    perWriteRaw(out, data.type_);
    perWriteRaw(out, data.scope_);
    out << data.colour_ << data.position_ << data.direction_;
    out << data.constant_ << data.linear_ << data.quadratic_ << data.range_;
    out << data.pLinkOwner_;
    out << data.intensityPlan_ << data.lifetime_;
}

void perRead(PerIstream& in, W4dLightData& data)
{
    data.readBaseFields(in);
    perReadRaw(in, data.type_);
    perReadRaw(in, data.scope_);
    in >> data.colour_ >> data.position_ >> data.direction_;
    in >> data.constant_ >> data.linear_ >> data.quadratic_ >> data.range_;
    in >> data.pLinkOwner_;
    in >> data.intensityPlan_ >> data.lifetime_;
}
