// The mana ring: a composite of 25 wedges, links segment00 to segment24.
MODEL pm_mana_ring.tqm
DISTANCE 1000
