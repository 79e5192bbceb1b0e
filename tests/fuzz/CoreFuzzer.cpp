// The fuzz target: the viewer core over two files and a key script taken
// from the fuzzer's bytes (see CoreRun.h); a broken invariant stops the run
// with a trap, so that the fuzzer keeps the input.

#include <stdio.h>

#include "CoreRun.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* broken = CoreRun(data, size);
    if (broken != nullptr) {
        fprintf(stderr, "broken invariant: %s\n", broken);
        __builtin_trap();
    }
    return 0;
}
