// Reading the DEVMODE and DEVNAMES blocks that the print and page-setup
// dialogs hand back: never past a block's end, whatever its fields claim.
#include <windows.h>
#include <commdlg.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "commdlg/print_blocks.h"

namespace {

// Fills the whole block with one byte, then writes own_size over dmSize, provided the block is
// long enough to hold that field; a shorter or empty block keeps only the fill.
std::string devmode_bytes(WORD own_size, std::size_t block_size, char fill) {
  std::string bytes(block_size, fill);
  if (block_size >= offsetof(DEVMODEA, dmSize) + sizeof own_size) {
    std::memcpy(&bytes[offsetof(DEVMODEA, dmSize)], &own_size, sizeof own_size);
  }
  return bytes;
}

// The byte at offset of the record read, as an unsigned number.
int byte_at(const DEVMODEA& dm, std::size_t offset) { return reinterpret_cast<const unsigned char*>(&dm)[offset]; }

TEST(DialogBlocks, DevmodeIsReadWithinTheBlockAndItsOwnSize) {
  // The shortest block that holds both size fields, dmSize and dmDriverExtra; one byte less must
  // be refused.
  constexpr std::size_t header = offsetof(DEVMODEA, dmDriverExtra) + sizeof(WORD);
  struct Case {
    const char* what;
    WORD own_size;
    std::size_t block;
    bool readable;
    // For a readable block, the smaller of own_size and block: a 60-byte block claiming a full
    // record gives 60, and so does a 60-byte record in a 200-byte block.
    std::size_t copied;  // bytes taken from the block
  };
  const Case cases[] = {
      {"empty block", 0, 0, false, 0},
      {"too short for its size fields", sizeof(DEVMODEA), header - 1, false, 0},
      {"claims more than the block holds", sizeof(DEVMODEA), 60, true, 60},
      {"shorter record, private bytes after it", 60, 200, true, 60},
      {"whole record and private part", sizeof(DEVMODEA), sizeof(DEVMODEA) + 8, true, sizeof(DEVMODEA)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DEVMODEA dm;
    // 0x55 is neither the fill nor zero, so a byte the reader leaves untouched fails the check
    // below, even when the block is refused.
    std::memset(&dm, 0x55, sizeof dm);
    const std::string bytes = devmode_bytes(c.own_size, c.block, '\x7F');
    ASSERT_EQ(commdlg::devmode_from_block(bytes, dm), c.readable);
    for (std::size_t i = 0; i < sizeof dm; ++i) {
      // Copied dmSize bytes hold own_size, not the fill, so they are skipped; with nothing copied
      // they must be zero like the rest.
      if (i >= offsetof(DEVMODEA, dmSize) && i < offsetof(DEVMODEA, dmSize) + sizeof(WORD) && i < c.copied) continue;
      ASSERT_EQ(byte_at(dm, i), i < c.copied ? 0x7F : 0) << "byte " << i;
    }
  }
}

// The offsets count from the block's start, header included, so the first byte of tail is at 8.
std::string devnames_block(WORD driver, WORD device, WORD port, const std::string& tail) {
  DEVNAMES head{driver, device, port, 0};
  std::string bytes(reinterpret_cast<const char*>(&head), sizeof head);
  return bytes + tail;
}

TEST(DialogBlocks, DevnamesAreReadWithinTheBlock) {
  // "winspool\0P1\0USB001\0" after the 8-byte header: offsets 8, 17, 20.
  const std::string names = std::string("winspool", 9) + std::string("P1", 3) + std::string("USB001", 7);
  struct Case {
    const char* what;
    std::string block;
    bool readable;
    commdlg::device_names expected;
  };
  // In the last case the block is the header alone: offset 2 lands on the device offset, whose
  // bytes 08 00 read as the text "\x08", while offset 8 is already the block's end and gives an
  // empty name.
  const Case cases[] = {
      {"shorter than its header", std::string(7, '\0'), false, {}},
      {"the three names", devnames_block(8, 17, 20, names), true, {"winspool", "P1", "USB001"}},
      {"offsets past the end", devnames_block(8, 400, 65535, names), true, {"winspool", "", ""}},
      {"a name without its NUL at the end", devnames_block(8, 17, 20, names.substr(0, names.size() - 1)), true,
       {"winspool", "P1", "USB001"}},
      {"offsets into the header", devnames_block(2, 8, 8, ""), true, {"\x08", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Filled beforehand, so a refused block must also clear the names.
    commdlg::device_names got{"x", "y", "z"};
    ASSERT_EQ(commdlg::devnames_from_block(c.block, got), c.readable);
    EXPECT_EQ(got.driver, c.expected.driver);
    EXPECT_EQ(got.device, c.expected.device);
    EXPECT_EQ(got.port, c.expected.port);
  }
}

TEST(DialogBlocks, GlobalBlockIsCopiedWhole) {
  std::string bytes = "left over";
  EXPECT_FALSE(commdlg::copy_global_block(nullptr, bytes));
  EXPECT_TRUE(bytes.empty());

  // A movable block is a handle, not an address, so it has to be locked before it is filled.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 5);
  ASSERT_NE(block, nullptr);
  std::memcpy(GlobalLock(block), "ab\0cd", 5);
  GlobalUnlock(block);
  ASSERT_TRUE(commdlg::copy_global_block(block, bytes));
  // GlobalAlloc may round the size up, so the length is compared with GlobalSize and only the
  // first five bytes have known contents. The NUL among them shows that the copy goes by size, not
  // by string length.
  ASSERT_EQ(bytes.size(), GlobalSize(block));
  EXPECT_EQ(bytes.substr(0, 5), std::string("ab\0cd", 5));
  GlobalFree(block);
}

}  // namespace
