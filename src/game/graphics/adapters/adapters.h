// What each adapter file gives the dispatch in video.cpp: its profile and
// its pixel code. Coordinates here are 0-based and already checked.
#pragma once

#include "game/game_side.h"

#include <cstdint>

#include "game/graphics/video.h"

namespace game {

extern const AdapterProfile cgaProfile, egaProfile, vgaProfile, hgcProfile;

void CgaSetVideoMode();
void CgaPutPixel(int x0, int y0, int colour);
void CgaPutScreenRow(int y0, const uint8_t* row);
void CgaPutScreenRows(int y0, int rows, const uint8_t* data, int rowStride);

void EgaSetVideoMode();
void EgaPutPixel(int x0, int y0, int colour);
void EgaPutScreenRow(int y0, const uint8_t* row, int planeStride);
void EgaPutScreenRows(int y0, int rows, const uint8_t* data, int rowStride, int planeStride);

void VgaSetVideoMode();
void VgaPutPixel(int x0, int y0, int colour);
void VgaPutScreenRow(int y0, const uint8_t* row);
void VgaPutScreenRows(int y0, int rows, const uint8_t* data, int rowStride);

void HgcSetVideoMode();
void HgcPutPixel(int x0, int y0, int colour);
void HgcPutScreenRow(int y0, const uint8_t* row);
void HgcPutScreenRows(int y0, int rows, const uint8_t* data, int rowStride);

}  // namespace game
