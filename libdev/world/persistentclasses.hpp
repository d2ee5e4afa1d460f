#pragma once
// Registers the world library's classes that persisted entity files store behind base-class
// pointers, after the motion-plan classes. Only the first call registers.

void w4dRegisterPersistentClasses();
