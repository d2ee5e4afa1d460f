#pragma once
// The world in which the saved actor harness reads its inputs: in the fuzz working folder, a
// parameter file of an upgrading goblin and a tower with a topless model and a damaged form, their
// models in the model repository, and the demo planet's level as the level that read actors are
// placed in. Made once per process.

void gdFuzzActorWorld();
