#pragma once
// The scoring-system option: the process-wide choice (0 or 1) of how race scores are totalled.
// It comes from the player's setting "scoring system" of section "options" (1 is option 1,
// anything else 0), read on first use and kept; the host of a network game sends its own choice
// (message type 62), which replaces the kept value on every computer. Main thread only.

// The kept option, reading the setting first when nothing is kept.
int scoringSystemOption();
// Reads the setting once when nothing is kept yet, then keeps the given value.
void setScoringSystemOption(int option);
// Forgets the kept value and reads the setting again.
int reloadScoringSystemOption();
