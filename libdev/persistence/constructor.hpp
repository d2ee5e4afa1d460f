#pragma once
// The tag of every persistence constructor: an object that holds no resources and whose
// fields reading will overwrite.

struct PerConstructor
{
};
