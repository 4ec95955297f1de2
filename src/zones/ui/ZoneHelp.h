#pragma once

// Opens a topic of the help pages beside the program, or their index when the topic has none.
void OpenZoneHelpTopic(int topic);
