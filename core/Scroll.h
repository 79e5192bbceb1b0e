// Continuous scroll: the page moves a line at a time on its own, at a chosen
// speed, until a key is pressed or the end (or top) of the file is reached.
#pragma once

#include <stdint.h>

// The pause after each line is speed times this: 20 ms at speed 1 (quick but
// still readable) to 180 ms at speed 9.
constexpr uint16_t ScrollUnitMilliseconds = 20;

// Asks for a digit from 1 to 9 and returns it; any other key gives 1.
uint16_t AskScrollSpeed();

// The pause between two lines: proportional to speed.
void ScrollDelay(uint16_t speed);
