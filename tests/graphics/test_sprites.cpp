// The sprites built from the text art: every layout's cells, the mirror
// images, the colourings and the mask, and the art itself.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "game/graphics/video.h"
#include "game/resources/sprite_art.h"
#include "game/resources/sprites.h"

using namespace game;

namespace {

constexpr int kSprites = 38;

// The legend as the graphics start-up fills it.
void FillLegend() {
  spriteTables.slotOfChar.Fill(0);
  const std::string legend = "#.*,-+%\"$";
  for (std::size_t s = 0; s < legend.size(); ++s) {
    spriteTables.slotOfChar[static_cast<uint8_t>(legend[s])] = static_cast<uint8_t>(s + 1);
  }
}

// The art character that lands at row r, column j of a sprite: sprite 2k is
// picture k as drawn, 2k - 1 its mirror image; blank beyond a row's end and
// below a picture's last row.
char ArtChar(int sprite, int r, int j) {
  const int k = (sprite + 1) / 2;
  const int rows = k == 19 ? 14 : 16;
  if (r > rows) return ' ';
  const int column = sprite % 2 == 0 ? j : 14 - j;
  const SpriteArtRow& row = SpriteArt[SpriteArtFirstRow(k) + r - 1];
  return column <= row.length ? row.text[column - 1] : ' ';
}

class SpriteBlocks : public ::testing::Test {
 protected:
  void Use(int16_t bufferLayout) {
    layout = bufferLayout;
    videoCard.profile.bufferLayout = layout;
    FillLegend();
    spriteTables.colours = DefaultColourTable(layout);
    const auto bytes = static_cast<std::size_t>(SpriteBlockBytes(layout));
    for (int k = 1; k <= kSprites; ++k) {
      // Left-overs of an earlier match, which every build must overwrite.
      blocks[k].assign(bytes, 0xA5);
      spriteTables.bitmaps[k] = blocks[k].data();
    }
  }
  void TearDown() override {
    for (int k = 1; k <= kSprites; ++k) spriteTables.bitmaps[k] = nullptr;
  }

  uint32_t Cell(int sprite, int offset) const {
    uint32_t v;
    std::memcpy(&v, spriteTables.bitmaps[sprite] + offset, sizeof v);
    return v;
  }
  uint32_t PackedCell(int sprite, int variant, int r) const { return Cell(sprite, variant * 64 + (r - 1) * 4); }
  uint32_t PlanarCell(int sprite, int variant, int r, int plane) const {
    return Cell(sprite, variant * 256 + (r - 1) * 16 + plane * 4);
  }

  // The colour at row r, column j of a variant, read back from the layout.
  int ColourAt(int sprite, int variant, int r, int j) const {
    switch (layout) {
      case LayoutPacked: return static_cast<int>((PackedCell(sprite, variant, r) >> (32 - 2 * j)) & 3);
      case LayoutPlanar: {
        int c = 0;
        for (int p = 0; p < 4; ++p) c |= static_cast<int>((PlanarCell(sprite, variant, r, p) >> (32 - j)) & 1) << p;
        return c;
      }
      default: return spriteTables.bitmaps[sprite][variant * 208 + (r - 1) * 13 + (j - 1)];
    }
  }

  // Every colour of every sprite, for comparing two builds.
  std::vector<int> AllColours() const {
    std::vector<int> all;
    for (int sprite = 1; sprite <= kSprites; ++sprite)
      for (int v = 0; v < 6; ++v)
        for (int r = 1; r <= 16; ++r)
          for (int j = 1; j <= 13; ++j) all.push_back(ColourAt(sprite, v, r, j));
    return all;
  }

  int16_t layout = LayoutByte;
  std::array<std::vector<uint8_t>, kSprites + 1> blocks;
};

class SpriteBuild : public SpriteBlocks, public ::testing::WithParamInterface<int16_t> {
 protected:
  void SetUp() override { Use(GetParam()); }
};

INSTANTIATE_TEST_SUITE_P(
    Layouts, SpriteBuild, ::testing::Values(LayoutPacked, LayoutPlanar, LayoutByte), [](const auto& tested) {
      return std::string(tested.param == LayoutPacked ? "Packed" : tested.param == LayoutPlanar ? "Planar" : "Byte");
    });

// Each pixel of each variant holds the colour of its character's slot in that
// variant's colour row; blanks, characters outside the legend and rows that
// a picture lacks are colour 0 in every variant, so also in the mask.
TEST_P(SpriteBuild, EveryPixelHasItsSlotsColourInEveryVariant) {
  BuildSprites();
  for (int sprite = 1; sprite <= kSprites; ++sprite) {
    for (int v = 0; v < 6; ++v) {
      for (int r = 1; r <= 16; ++r) {
        for (int j = 1; j <= 13; ++j) {
          const int expected =
              spriteTables.colours[v - 2][spriteTables.slotOfChar[static_cast<uint8_t>(ArtChar(sprite, r, j))]];
          ASSERT_EQ(ColourAt(sprite, v, r, j), expected)
              << "sprite " << sprite << " variant " << v << " row " << r << " column " << j;
        }
      }
    }
  }
}

TEST_P(SpriteBuild, BlankAndUnlistedCharactersAreTransparentAndOutOfTheMask) {
  // Take "%" (hair) out of the legend: it then stands for no slot, as any
  // character the legend does not list.
  spriteTables.slotOfChar['%'] = 0;
  BuildSprites();
  int hair = 0, blank = 0;
  for (int sprite = 1; sprite <= kSprites; ++sprite) {
    for (int r = 1; r <= 16; ++r) {
      for (int j = 1; j <= 13; ++j) {
        const char c = ArtChar(sprite, r, j);
        if (c != '%' && c != ' ') continue;
        (c == '%' ? hair : blank)++;
        for (int v = 0; v < 6; ++v) ASSERT_EQ(ColourAt(sprite, v, r, j), 0) << sprite << " " << r << " " << j;
      }
    }
  }
  EXPECT_GT(hair, 0);
  EXPECT_GT(blank, 0);
}

TEST_P(SpriteBuild, TheOddSpriteIsTheMirrorImage) {
  BuildSprites();
  auto maskColumns = [&](int sprite, int r) {
    std::string seen;
    for (int j = 1; j <= 13; ++j) seen += ColourAt(sprite, 2, r, j) != 0 ? '#' : '.';
    return seen;
  };
  EXPECT_EQ(maskColumns(2, 1), "....#####....");
  EXPECT_EQ(maskColumns(1, 1), "....#####....");
  EXPECT_EQ(maskColumns(2, 16), ".......##....");
  EXPECT_EQ(maskColumns(1, 16), "....##.......");
  for (int v = 0; v < 6; ++v) {
    for (int j = 1; j <= 13; ++j) EXPECT_EQ(ColourAt(1, v, 2, j), ColourAt(2, v, 2, 14 - j));
  }
}

TEST_P(SpriteBuild, ChangingOneColourChangesOnlyThatSlotOfThatVariant) {
  BuildSprites();
  const std::vector<int> before = AllColours();
  // A colour the adapter can show: 4 on EGA and VGA, 2 of CGA's four.
  const int newColour = layout == LayoutPacked ? 2 : 4;
  ASSERT_EQ(spriteTables.colours[1][5], 0);
  spriteTables.colours[1][5] = static_cast<uint8_t>(newColour);
  BuildSprites();
  const std::vector<int> after = AllColours();
  std::size_t i = 0;
  int changed = 0;
  for (int sprite = 1; sprite <= kSprites; ++sprite) {
    for (int v = 0; v < 6; ++v) {
      for (int r = 1; r <= 16; ++r) {
        for (int j = 1; j <= 13; ++j, ++i) {
          if (v == 3 && ArtChar(sprite, r, j) == '-') {
            ASSERT_EQ(after[i], newColour);
            ++changed;
          } else {
            ASSERT_EQ(after[i], before[i])
                << "sprite " << sprite << " variant " << v << " row " << r << " column " << j;
          }
        }
      }
    }
  }
  EXPECT_GT(changed, 0);
}

// The free low bits of each cell stay 0, so that the drawing can shift a row
// right inside its cell.
TEST_F(SpriteBlocks, CellsLeaveTheirLowBitsFree) {
  for (int16_t cells : {LayoutPacked, LayoutPlanar}) {
    Use(cells);
    BuildSprites();
    for (int sprite = 1; sprite <= kSprites; ++sprite) {
      for (int v = 0; v < 6; ++v) {
        for (int r = 1; r <= 16; ++r) {
          if (layout == LayoutPacked) {
            ASSERT_EQ(PackedCell(sprite, v, r) & 0x3Fu, 0u);
          } else {
            for (int p = 0; p < 4; ++p) ASSERT_EQ(PlanarCell(sprite, v, r, p) & 0x7FFFFu, 0u);
          }
        }
      }
    }
  }
}

TEST_F(SpriteBlocks, PackedFootRowMaskIsTheTwoFeetColumns) {
  Use(LayoutPacked);
  BuildSprites();
  EXPECT_EQ(PackedCell(2, 2, 16), 0x0003C000u);
}

TEST_F(SpriteBlocks, PlanarColourNineSetsPlanesZeroAndThree) {
  Use(LayoutPlanar);
  BuildSprites();
  // Row 2 of picture 1 has its eyes (slot 8) in columns 6 and 8; team 1's
  // eyes are colour 9.
  ASSERT_EQ(ArtChar(2, 2, 6), '"');
  ASSERT_EQ(spriteTables.colours[1][8], 9);
  const uint32_t bit = 1u << (32 - 6);
  EXPECT_EQ(PlanarCell(2, 3, 2, 0) & bit, bit);
  EXPECT_EQ(PlanarCell(2, 3, 2, 1) & bit, 0u);
  EXPECT_EQ(PlanarCell(2, 3, 2, 2) & bit, 0u);
  EXPECT_EQ(PlanarCell(2, 3, 2, 3) & bit, bit);
}

TEST(SpriteColours, TheMaskRowIsSetForEverySlotButTheTransparentOne) {
  for (int16_t layout : {LayoutPacked, LayoutPlanar, LayoutByte}) {
    const ColourTableRecord& table = DefaultColourTable(layout);
    EXPECT_EQ(table[0][0], 0);
    for (int s = 1; s <= 9; ++s) EXPECT_NE(table[0][s], 0) << layout << " slot " << s;
    for (int r = -2; r <= 3; ++r) EXPECT_EQ(table[r][0], 0) << layout << " row " << r;
  }
  EXPECT_EQ(DefaultColourTable(LayoutPlanar)[1], (ColourRow{{0, 0, 12, 15, 15, 0, 15, 0, 9, 15}}));
  EXPECT_EQ(DefaultColourTable(LayoutByte)[-1], (ColourRow{{0, 0, 91, 4, 4, 15, 4, 0, 0, 15}}));
  EXPECT_EQ(DefaultColourTable(LayoutPacked)[2], (ColourRow{{0, 0, 3, 2, 1, 1, 1, 0, 1, 3}}));
}

// ---------------------------------------------------------------- the art
std::string RowText(int i) { return std::string(SpriteArt[i].text, SpriteArt[i].length); }

TEST(SpriteArtData, NineteenPicturesBetweenTheirMarkers) {
  for (int k = 1; k <= 19; ++k) {
    const int first = SpriteArtFirstRow(k), rows = k == 19 ? 14 : 16;
    for (int i = first; i < first + rows; ++i) {
      EXPECT_NE(SpriteArt[i].text[0], 'N') << "row " << i;
      EXPECT_NE(SpriteArt[i].text[0], '<') << "row " << i;
    }
    EXPECT_EQ(RowText(first + rows), k == 19 ? "<" : "N") << "picture " << k;
  }
  EXPECT_EQ(SpriteArtFirstRow(19) + 14, kSpriteArtRows);
}

TEST(SpriteArtData, RowsEndAtTheirLastNonBlankAndUseOnlyTheLegend) {
  const std::string legend = " #.*,-+%\"$";
  for (int i = 1; i <= kSpriteArtRows; ++i) {
    const SpriteArtRow& row = SpriteArt[i];
    ASSERT_GE(row.length, 1) << "row " << i;
    ASSERT_LE(row.length, 13) << "row " << i;
    const std::string text = RowText(i);
    if (text == "N" || text == "<") continue;
    EXPECT_TRUE(text == " " || text.back() != ' ') << "row " << i << " \"" << text << "\"";
    EXPECT_EQ(text.find_first_not_of(legend), std::string::npos) << "row " << i << " \"" << text << "\"";
    for (int j = row.length; j < 13; ++j) EXPECT_EQ(row.text[j], ' ') << "row " << i;
  }
}

TEST(SpriteArtData, EveryFigureStandsOnItsBottomRow) {
  for (int k = 1; k <= 18; ++k) {
    EXPECT_NE(RowText(SpriteArtFirstRow(k) + 15).find('#'), std::string::npos) << "picture " << k;
  }
  // The ball picture reaches down to the point of the marker.
  EXPECT_NE(RowText(SpriteArtFirstRow(19) + 13), " ");
}

TEST(SpriteArtData, TheFacingFigureAndTheBallAreAsDrawn) {
  const char* facing[16] = {"    %%%%%",     "   %.\".\".%",  "   %.....%",    " ##+-+-+-+##",
                            "#+-+-+-+-+-+#", "#+#+-+-+-+#+#", "#..##+-+-+#.#", " #..##-+-+##",
                            "  ##******#",   "  #*******#",   "  #...#####",   "  #...#...#",
                            "  #####,,,#",   "  #...#,,,#",   "   #######",    "       ##"};
  for (int r = 0; r < 16; ++r) EXPECT_EQ(RowText(1 + r), facing[r]) << "row " << r + 1;
  const char* ball[14] = {"     ##",   "    #$$#", "   #$#$$#", "   #$$$##", "    ##$#",  "     ##",  "     ##",
                          "   ######", "     ##",  "     ###",  "     #$#",  "    #$$$#", "     #$#", "      #"};
  for (int r = 0; r < 14; ++r) EXPECT_EQ(RowText(kBallArtRow + r), ball[r]) << "row " << r + 1;
}

}  // namespace
