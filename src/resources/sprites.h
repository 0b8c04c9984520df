// The figures, ball, shadow and marker: text art built into bitmaps in the
// adapter's layout and the colours of the setup screen.
#pragma once

#include <cstdint>

#include "match/indexed.h"

using ColourRow = Indexed<uint8_t, 0, 9>;                  // slots 0..9
using ColourTableRecord = Indexed<ColourRow, -2, 3>;       // rows -2..3
extern ColourTableRecord ColourTable;
// By BufferLayout 0..2.
const ColourTableRecord& DefaultColourTable(int16_t bufferLayout);

void BuildSprites();
