#pragma once
// Registers every renderer class that cached model files store behind a base-class pointer, so
// that reading such a pointer can make an object of the stored class. Called once at start-up,
// before any cached model file is read (the game's start-up context, the asset tool).

void renRegisterPersistentClasses();
