#pragma once
// The commands of the keyboard translator "Portmanteau" that the portmanteau's pieces take:
// 1 picks a piece up (or grabs the slider), 2 puts it down.

class DevKeyEvent;

enum VLGuiPortmanteauCommand : int
{
    PORTMANTEAU_NO_COMMAND = 0,
    PORTMANTEAU_PICK_UP = 1,
    PORTMANTEAU_PUT_DOWN = 2
};

// The event's command; PORTMANTEAU_NO_COMMAND when the translator, looked up once, gives none or
// the file defines no "Portmanteau".
int vlGuiPortmanteauCommand(const DevKeyEvent& event);
