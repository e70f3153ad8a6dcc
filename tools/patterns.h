#pragma once
// The sample wallpapers: traditional Japanese textile patterns and two skies, drawn at any
// size. Each pattern that is meant as a tile repeats at every multiple of its tile's size in
// the sample catalogue; the colours of each stay within what its file format holds.

#include "platform/image/bitmap.h"

// Chequers of green and unbleached cream (ichimatsu): two colours, repeat 64 x 64.
Bitmap DrawIchimatsu(int width, int height);

// Hemp leaves (asanoha): cream lines on crimson, 16 colours, repeat 60 x 104.
Bitmap DrawAsanoha(int width, int height);

// Blue and teal waves of fans (seigaiha), 15 colours; the teal fans are scattered by hash.
Bitmap DrawSeigaiha(int width, int height);

// A woven lattice (koushi) of indigo bands and brown double threads on beige, repeat 128.
Bitmap DrawKoushi(int width, int height);

// Layered wave bands (nami) from light to deep blue with foam lines, at most 256 colours.
Bitmap DrawNami(int width, int height);

// A moonlit night with stars above dark hills (yozora), at most 256 colours.
Bitmap DrawYozora(int width, int height);

// Dawn over the sea (akebono), dithered onto the 16-bit colour grid.
Bitmap DrawAkebono(int width, int height);

// Arrow feathers (yagasuri) in purple and cream, repeat 64 x 64.
Bitmap DrawYagasuri(int width, int height);

// Interlocking circles (shippou) in green and gold with red flowers, repeat 96 x 96.
Bitmap DrawShippou(int width, int height);

// Tortoise-shell hexagons (kikkou) in gold on tea brown, repeat 104 x 180.
Bitmap DrawKikkou(int width, int height);
