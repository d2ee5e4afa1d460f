// The goblin as a composite description: its links from goblin.tqm at two levels of detail,
// the eyes only at the first, and a projected shadow 5 cm above its feet.
MODEL goblin.tqm
DISTANCE 40
MODEL goblin.tqm
DISTANCE 150
MESH_RANGES eyes 40
SHADOW_PROJ shadow.lod 0.05
