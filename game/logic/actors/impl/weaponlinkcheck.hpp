#pragma once
// The actor maker's check of a class's weapons against its model: every weapon that strikes from
// a link (all but a wizard's spell weapon) finds one of its links on the model. Checked once per
// class and model, the refusal reported once as a recoverable error naming the class, the weapon,
// the link and the model.

#include <string_view>

// The model is the prototype of the class's name in the entity repository; a class the data lack,
// or one without a model, passes (the maker refuses those itself).
bool vlLogModelHasWeaponLinks(std::string_view className);

// The model of an overhead weapon (the repository's prototype of the name) has the link of the
// weapon data of the same name; a model or data that are missing, or a link the model lacks, is
// refused with a recoverable error naming the weapon, the model and the link.
bool vlLogOverheadModelHasLink(std::string_view name);
