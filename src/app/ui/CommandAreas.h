#pragma once

// The main window's command classes by area, each made with the services its commands use. The
// command declarations (MainCommands.cpp) name their handlers in these classes; a command whose
// area is absent (null) is left to whatever else handles it.

#include <tuple>

class CFileCommands;
class CVideoCommands;
class COptionsCommands;
class CAnimalCommands;
class CProtocolCommands;
class CDetectionCommands;
class CAnalysisCommands;
class CRecordingCommands;
class CTestCommands;
class CTestViewCommands;
class CBatchCommands;

using tCommandAreas = std::tuple<CFileCommands*, CVideoCommands*, COptionsCommands*, CAnimalCommands*,
                                 CProtocolCommands*, CDetectionCommands*, CAnalysisCommands*,
                                 CRecordingCommands*, CTestCommands*, CTestViewCommands*, CBatchCommands*>;
