#pragma once
// Whether a mobile class's creatures can become invisible and how invisibility affects their
// combat and their detection of enemies: the "invisibility" block of a class in
// "data/parmdata.dat".
//     invisibility
//     {
//     can_become_invisible yes
//     avoids_combat no
//     stationary_only no
//     only_visible_in_combat no
//     maximum_detection_range 2.0
//     override_detection_range 0.0
//     }
// A keyword left out keeps its value (a second block starts from the first's); an unknown
// keyword is passed over silently.

#include <iosfwd>

class UtlLineTokeniser;

class InvisibilityData
{
public:
    // Reads the block of the "invisibility" line that is current; leaves the tokeniser on its "}".
    void read(UtlLineTokeniser& tokeniser);

    bool canBecomeInvisible = false;
    bool avoidsCombatIfInvisible = true;
    bool stationaryOnly = false;
    bool onlyVisibleInCombat = false;
    float maximumEnemyDetectionRange = 2.0f;
    float overrideMaximumEnemyDetectionRange = 0.0f;

    friend std::ostream& operator<<(std::ostream& out, const InvisibilityData& data);
};
