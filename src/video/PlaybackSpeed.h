#pragma once

// The playback speed: value times faster with multiply, value times slower without. One step
// along ÷10, ÷5, ÷4, ÷3, ÷2, ×1, ×2, ×5, ×10, ×20; a value below 1 stays.
void SpeedSlower(int& value, bool& multiply);
void SpeedFaster(int& value, bool& multiply);
