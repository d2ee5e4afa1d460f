#pragma once
// Reader of the navigation tuning file ("data/navigation.dat"): one keyword and its values a
// line, read in lower case, each value checked and handed to the space's setters. Reading stops
// at the first bad line, after its message is reported; what earlier lines set stays. A missing
// file changes nothing.
//
//     lookahead_time 5.0
//     fluid_attributes water
//     actor_clearances 0.5 1.0 2.0

class NavManager;
class SysPathName;

// True when every line was accepted (also when the file is missing or empty).
bool readNavigationConfig(const SysPathName& path, NavManager& space);
