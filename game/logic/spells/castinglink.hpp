#pragma once
// The link of an actor's entity from which its spells leave: the first of "cast", "r_cast",
// "l_cast", "r_hand", "l_hand" and "hip" that the entity has. Callers without one use the
// actor's position raised by 1.0.

class VLLogActor;
class W4dEntity;

// False, and the out argument untouched, when the entity has none of the links.
bool findCastingLink(const VLLogActor& actor, W4dEntity** ppLink);
// The same search on an entity.
bool findCastingLink(const W4dEntity& entity, W4dEntity** ppLink);
