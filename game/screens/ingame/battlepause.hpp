#pragma once
// The pause of a single-player battle behind a menu: the simulation clock (resumed with one
// advance), the pausable real-time source when one is given, then the battle's resources.

class PhysPausableRealTimeSource;
class VLGuiIngame;

void vlGuiPauseBattle(VLGuiIngame& battle, bool paused, PhysPausableRealTimeSource* pRealTime = nullptr);
