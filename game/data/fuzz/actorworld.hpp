#pragma once
// The world in which the saved actor harness reads its inputs: in the fuzz working folder, a
// parameter file of a goblin whose upgrades run in a cycle (goblin, goblin_chief, goblin_king,
// goblin again) and a tower with a topless model and a damaged form, their models in the model
// repository, and the demo planet's level as the level that read actors are placed in. Made once
// per process.

void gdFuzzActorWorld();
