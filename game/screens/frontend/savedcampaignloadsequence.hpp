#pragma once
// The load steps of a saved campaign, which the saved-game store's reader runs once it has read the
// file's battle flag: "Load_Saved_Campaign_With_Ingame" (10 steps) when the flag is set, else
// "Load_Saved_Campaign" (2 steps), version 2. Taken from the GUI manager's progress repository when
// stored there, else built and stored, so that the measured times carry over to the next load.

class BaseProgressTaskSequence;

BaseProgressTaskSequence& savedCampaignLoadSequence(bool battleInProgress);
