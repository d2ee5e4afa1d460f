#!/bin/sh
# Makes the demo's persisted entity files with the entitywriter tool of a build (cmake --build
# build --target entitywriter): demo/models/props.enf, the crate "box" over cube.tqm and the
# "shrine", each with the obstacles of its ".nav" file; demo/models/projectiles.enf with the
# "arrow" that projectile weapons fire; demo/models/greenvale.mesh_set_low.bin, the model set
# of the models path models/greenvale.lod that greenvale's realm names, with the same props;
# demo/models/creatures.enf, the composite "goblin", the
# skinned "goblin_skin", the flying "bat" and the box creatures "dragon" and "wolf" read from their
# description files; demo/models/effects.enf with the "wizard_death" sparks of a dying wizard.
# Paths are those of the game root.
# Run from the tree root; give the build folder when it is not "build".
set -eu
build=$(cd "${1:-build}" && pwd)
cd demo
"$build/tools/entitywriter/entitywriter" models/props.enf box=models/cube.tqm shrine=models/shrine.tqm
"$build/tools/entitywriter/entitywriter" models/greenvale.mesh_set_low.bin box=models/cube.tqm shrine=models/shrine.tqm
"$build/tools/entitywriter/entitywriter" models/projectiles.enf arrow=models/arrow.tqm
"$build/tools/entitywriter/entitywriter" models/creatures.enf goblin=models/goblin.edf goblin_skin=models/goblin_skin.edf bat=models/bat.edf \
    dragon=models/dragon.edf wolf=models/wolf.edf
"$build/tools/entitywriter/entitywriter" models/effects.enf wizard_death=models/wizard_death.edf
