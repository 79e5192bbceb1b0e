#include "platform/Z100Graphics.h"

// The console's graphic symbols as the nearest Unicode glyphs, in code
// order: lines, corners, tees, blocks and a few signs.
const char32_t Z100GraphicsGlyphs[Z100LastGraphic - Z100FirstGraphic + 1] = {
    U'\u25AA',  // ^  small square
    U'\u2581',  // _  low bar
    U'\u25CF',  // `  dot
    U'\u2502',  // a  vertical line
    U'\u2500',  // b  horizontal line
    U'\u253C',  // c  cross
    U'\u2510',  // d  upper right corner
    U'\u2518',  // e  lower right corner
    U'\u2514',  // f  lower left corner
    U'\u250C',  // g  upper left corner
    U'\u00B1',  // h  plus or minus
    U'\u2192',  // i  right arrow
    U'\u2592',  // j  shaded block
    U'\u00F7',  // k  divide
    U'\u2193',  // l  down arrow
    U'\u2597',  // m  lower right quarter
    U'\u2596',  // n  lower left quarter
    U'\u2598',  // o  upper left quarter
    U'\u259D',  // p  upper right quarter
    U'\u2580',  // q  upper half
    U'\u2590',  // r  right half
    U'\u252C',  // s  tee down
    U'\u2524',  // t  tee left
    U'\u2534',  // u  tee up
    U'\u251C',  // v  tee right
    U'\u2573',  // w  diagonal cross
    U'\u2571',  // x  diagonal rising
    U'\u2572',  // y  diagonal falling
    U'\u2594',  // z  high bar
    U'\u2595',  // {  right bar
    U'\u258F',  // |  left bar
    U'\u2584',  // }  lower half
    U'\u00B6',  // ~  paragraph
};

int Z100GraphicFor(char32_t glyph) {
    for (int byte = Z100FirstGraphic; byte <= Z100LastGraphic; ++byte) {
        if (Z100GraphicsGlyphs[byte - Z100FirstGraphic] == glyph)
            return byte;
    }
    return -1;
}
