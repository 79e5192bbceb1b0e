// Stands in for the machine under the Z-100 terminal layer: the ROM's
// character output records every byte and feeds an emulated console; DOS
// console input hands out keys a test has queued.
#pragma once

#include <stdint.h>

#include <initializer_list>
#include <vector>

#include "platform/host/z100/Z100Console.h"

namespace z100test {

void Reset();                        // no bytes, power-up console, no keys
const std::vector<uint8_t>& Sent();  // the bytes sent since Reset
void ClearSent();
Z100Console& Screen();
void QueueKeys(std::initializer_list<uint8_t> codes);
size_t KeysLeft();

}  // namespace z100test
