#!/bin/sh
# Makes the demo's persisted entity file demo/models/props.enf with the entitywriter tool of a
# build (cmake --build build --target entitywriter): the crate "box" over cube.tqm and the
# "shrine", each with the obstacles of its ".nav" file; and demo/models/projectiles.enf with the
# "arrow" that projectile weapons fire. Paths are those of the game root.
# Run from the tree root; give the build folder when it is not "build".
set -eu
build=$(cd "${1:-build}" && pwd)
cd demo
"$build/tools/entitywriter/entitywriter" models/props.enf box=models/cube.tqm shrine=models/shrine.tqm
"$build/tools/entitywriter/entitywriter" models/projectiles.enf arrow=models/arrow.tqm
