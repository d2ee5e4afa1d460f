#include "game/screens/core/clientdatafilter.hpp"

#include "world/entity.hpp"

bool VLGuiClientDataFilter::accept(const W4dEntity& entity, int* pSkipChildren)
{
    *pSkipChildren = 0;
    return entity.clientData() == clientData_;
}
