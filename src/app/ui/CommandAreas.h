#pragma once

// The main window's command classes by area, each made with the services its commands use. The
// command declarations (MainCommands.cpp) name their handlers in these classes; a command whose
// area is absent is left to whatever else handles it.

class CFileCommands;
class CVideoCommands;
class COptionsCommands;
class CAnimalCommands;
class CProtocolCommands;
class CDetectionCommands;

struct tCommandAreas
{
    CFileCommands* file = nullptr;
    CVideoCommands* video = nullptr;
    COptionsCommands* options = nullptr;
    CAnimalCommands* animals = nullptr;
    CProtocolCommands* protocols = nullptr;
    CDetectionCommands* detection = nullptr;
};
