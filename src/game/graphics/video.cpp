/*
 * Routes each drawing call to the routine of the adapter in videoCard.adapter, after turning
 * 1-based logical coordinates into the 0-based ones those routines take. Clipping happens here,
 * before the switch. SetVideoMode reads the same field, so the adapter must be chosen first; while
 * it is AdapterNone, mode setting and drawing do nothing.
 */
#include "game/graphics/video.h"

#include "game/graphics/adapters/adapters.h"

namespace game {

VideoCardRecord videoCard;

// AdapterCga has no case of its own and shares the default.
const AdapterProfile& ProfileOf(int16_t adapter) {
  switch (adapter) {
    case AdapterEga: return egaProfile;
    case AdapterVga: return vgaProfile;
    case AdapterHgc: return hgcProfile;
    default: return cgaProfile;  // there is no profile for "no adapter"; CGA is the smallest
  }
}

void SetVideoMode() {
  switch (videoCard.adapter) {
    case AdapterCga: CgaSetVideoMode(); break;
    case AdapterEga: EgaSetVideoMode(); break;
    case AdapterVga: VgaSetVideoMode(); break;
    case AdapterHgc: HgcSetVideoMode(); break;
    default: break;  // the question is still open: stay in text mode
  }
}

void PutPixel(int16_t x, int16_t y, int16_t colour) {
  if (x < 1 || x > 320 || y < 1 || y > 200) return;
  const int x0 = x - 1, y0 = y - 1;
  switch (videoCard.adapter) {
    case AdapterCga: CgaPutPixel(x0, y0, colour); break;
    case AdapterEga: EgaPutPixel(x0, y0, colour); break;
    case AdapterVga: VgaPutPixel(x0, y0, colour); break;
    case AdapterHgc: HgcPutPixel(x0, y0, colour); break;
    default: break;
  }
}

void PutScreenRowPlanes(int16_t y, const uint8_t* rowData, int planeStride) {
  if (y < 1 || y > 200 || rowData == nullptr) return;
  const int y0 = y - 1;
  switch (videoCard.adapter) {
    case AdapterCga: CgaPutScreenRow(y0, rowData); break;
    case AdapterEga: EgaPutScreenRow(y0, rowData, planeStride); break;
    case AdapterVga: VgaPutScreenRow(y0, rowData); break;
    case AdapterHgc: HgcPutScreenRow(y0, rowData); break;
    default: break;
  }
}

// One plane of 320 one-bit pixels takes 40 bytes, hence the stride.
void PutScreenRow(int16_t y, const uint8_t* rowData) { PutScreenRowPlanes(y, rowData, 40); }

// Rows off the screen are dropped one by one: those go row by row.
void PutScreenRows(int16_t y, int16_t rows, const uint8_t* data, int rowStride, int planeStride) {
  if (data == nullptr || rows <= 0) return;
  const int y0 = y - 1;
  // With y = 190, 11 rows end at 200 and pass; 12 do not.
  const bool onScreen = y >= 1 && y + rows - 1 <= 200;
  // A block crossing an edge poses as AdapterNone to reach the default, where PutScreenRowPlanes
  // switches on the real adapter.
  switch (onScreen ? videoCard.adapter : static_cast<int16_t>(AdapterNone)) {
    case AdapterCga: CgaPutScreenRows(y0, rows, data, rowStride); break;
    case AdapterEga: EgaPutScreenRows(y0, rows, data, rowStride, planeStride); break;
    case AdapterVga: VgaPutScreenRows(y0, rows, data, rowStride); break;
    case AdapterHgc: HgcPutScreenRows(y0, rows, data, rowStride); break;
    default:
      // The source advances past dropped rows too: from y = -1, screen row 1 shows image row 2.
      for (int j = 0; j < rows; ++j) PutScreenRowPlanes(static_cast<int16_t>(y + j), data + j * rowStride, planeStride);
      break;
  }
}

}  // namespace game
