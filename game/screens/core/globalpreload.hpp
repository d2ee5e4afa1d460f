#pragma once
// The global preload: what the game loads once, behind the preload screen's bar, before its first
// real screen. globalPreload makes the user's picture folder, installs a polling loading progress
// indicator over the bar and runs the 19 weighted, timed steps of "Global_Preload" (version 8 of
// the load-step timings): the sound start-up, the dialogs, the texture groups (defined, loaded,
// the permanent one kept), the global model sets (those loaded at once, then the deferred ones
// with the data's model aliases), the fonts, the device check of the material overlay, the game
// data base and every game data store, the simulation statistics and the immobile behaviours.
// Then it sets the tooltip timing of the general data, makes the wizards' "_available" variables
// and saves the global variables.
//
// Steps' metrics: the sound step 1 when sound is on (else 0, and it does nothing), the texture
// step the folders of the groups not yet defined, the first model step the bytes of both model-set
// lists, the deferred model step the number of fonts; the others 1. The multipliers learn from
// the measured times, whatever metric a step is given.
//
// Wizard availability: each wizard name of the general data gets the global variable of its name
// with "_available" unless one exists: 1 for the first eight, 0 for the others. The registry value
// "in game options"/"set all wizards to available" (current user), when not 0, sets them all to 1.

#include <cstdint>

class BaseProgressReporter;
class BaseProgressTaskSequence;
class SysPathName;
class VLGuiLoadingProgressIndicator;
class VLGuiProgressDisplay;

template <class T>
class ctl_vector;

// Takes the display.
void globalPreload(VLGuiProgressDisplay* pDisplay);
void runGlobalPreload(VLGuiLoadingProgressIndicator& indicator);
// "Global_Preload" version 8 from the load-step timings, else made with its initial multipliers
// and stored there.
BaseProgressTaskSequence& preloadStepTable();
// "screenshots" in the user's data folder, unless it exists.
void createUserDirectories();
// The model sets of the list that exist (pre-built files of the current model-set choice), each
// loaded in its share of the bar by size; missing ones are skipped.
void loadGlobalModels(const ctl_vector<SysPathName>& list, BaseProgressReporter& reporter, std::uint64_t totalSize,
                      bool immediate);
std::uint64_t modelSetsSize(const ctl_vector<SysPathName>& list);
std::uint64_t globalModelsSize();
void loadFonts(BaseProgressReporter& reporter);
std::uint32_t fontCount();
// When the texture set "permanent" is loaded: it is locked, and every loaded set not locked released.
void activatePermanentTextures();
// The "_available" variables of the wizard names, as described above.
void makeWizardAvailabilityVariables();
