// The goblin as a composite description: its links from goblin.tqm at two levels of detail,
// the eyes only at the first, a projected shadow 5 cm above its feet and a lantern glow.
MODEL goblin.tqm
DISTANCE 40
MODEL goblin.tqm
DISTANCE 150
MESH_RANGES eyes 40
SHADOW_PROJ shadow.lod 0.05
// A lantern glow at its head that flickers for two seconds and then holds.
ANIMATION_DATA
GENERIC_LIGHT
TYPE POINT
SCOPE DOMAIN_COMPOSITE
COLOUR 1 0.7 0.3
DIRECTION 0 0 -1
ATTENUATIONS 0 1 0
RANGE 4
DUMMY_MESH head
TIMES 0.5 1 1.5 2
INTENSITIES 0.8 1 0.6 1 0.9
END
END
