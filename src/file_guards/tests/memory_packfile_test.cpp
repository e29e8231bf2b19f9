// The library's streams over memory: reading stops at the last byte whatever
// is asked of it, and a picture written into memory is the file the library
// writes to disk.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "file_guards/memory_packfile.h"
#include "tests/support/test_support.h"

namespace
{

// Drives memory-backed PACKFILE streams through Allegro's ordinary pack calls and checks what
// comes back. The reading tests open a stream over six fixed bytes, or over none, and walk one
// position through it, so each expectation depends on the calls before it. The writing tests hand
// over a vector and look at it after pack_fclose. The last one saves one bitmap and palette
// through both a memory stream and a disk file, then compares the two results byte by byte.
const std::array<uint8_t, 6> BYTES = {'B', 'M', 1, 2, 3, 4};

} // namespace

TEST(MemoryPackfile, ReadingStopsAtTheLastByte)
{
    PACKFILE *file = open_memory_reading(BYTES.data(), BYTES.size());
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(pack_ungetc('x', file), EOF) << "nothing to put back before the first byte";
    std::array<uint8_t, 16> rest{};
    // Counts of zero and below, a seek of 0 and a refused write must leave the position at 0,
    // which the read of 'B' below confirms.
    EXPECT_EQ(pack_fread(rest.data(), 0, file), 0);
    EXPECT_EQ(pack_fread(rest.data(), -1, file), 0);
    EXPECT_EQ(pack_fseek(file, 0), 0);
    EXPECT_EQ(pack_fwrite(BYTES.data(), 2, file), 0) << "a reading stream writes nothing";
    EXPECT_EQ(pack_fread(rest.data(), 1, file), 1) << "a read of one byte";
    EXPECT_EQ(rest[0], 'B');
    EXPECT_EQ(pack_ungetc('B', file), 'B');
    EXPECT_EQ(pack_getc(file), 'B') << "a byte put back is read again";
    EXPECT_EQ(pack_igetw(file), 'M' | 1 << 8);
    // Seeks count forward from the current position: one byte and a two-byte word leave it at 3,
    // so skipping 2 lands on 5, the last byte.
    EXPECT_EQ(pack_fseek(file, 2), 0);
    EXPECT_FALSE(pack_feof(file));
    EXPECT_EQ(pack_fread(rest.data(), rest.size(), file), 1) << "only the last byte is left";
    EXPECT_EQ(rest[0], 4);
    EXPECT_TRUE(pack_feof(file));
    EXPECT_EQ(pack_getc(file), EOF);
    EXPECT_EQ(pack_fread(rest.data(), rest.size(), file), 0);
    EXPECT_EQ(pack_ferror(file), 0) << "the end of the bytes is no error";
    EXPECT_EQ(pack_fclose(file), 0);

    file = open_memory_reading(BYTES.data(), BYTES.size());
    ASSERT_NE(file, nullptr);
    // One more than the six bytes held, so the seek must report failure and still leave nothing
    // readable.
    EXPECT_NE(pack_fseek(file, 7), 0) << "a seek past the end";
    EXPECT_EQ(pack_getc(file), EOF) << "nothing is read past the end after it";
    pack_fclose(file);

    file = open_memory_reading(BYTES.data(), BYTES.size());
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(pack_fseek(file, 6), 0) << "a seek to the very end";
    EXPECT_TRUE(pack_feof(file));
    // Putting back only steps the position from 6 to 5; the 'x' is returned but not stored, so the
    // next read gives 4.
    EXPECT_EQ(pack_ungetc('x', file), 'x');
    EXPECT_EQ(pack_getc(file), 4) << "the byte put back is the buffer's own";
    EXPECT_EQ(pack_putc('x', file), EOF) << "a reading stream writes nothing";
    pack_fclose(file);
}

TEST(MemoryPackfile, NoBytesAtAllReadAsAnEmptyStream)
{
    PACKFILE *file = open_memory_reading(nullptr, 0);
    ASSERT_NE(file, nullptr);
    std::array<uint8_t, 4> into{};
    EXPECT_EQ(pack_fread(into.data(), into.size(), file), 0);
    EXPECT_EQ(pack_getc(file), EOF);
    EXPECT_TRUE(pack_feof(file));
    pack_fclose(file);
}

TEST(MemoryPackfile, WritingAppendsWhatIsWritten)
{
    std::vector<uint8_t> bytes;
    PACKFILE *file = open_memory_writing(bytes);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(pack_putc('B', file), 'B');
    // Starts at 'M', so these three bytes continue the 'B' already written.
    EXPECT_EQ(pack_fwrite(BYTES.data() + 1, 3, file), 3);
    EXPECT_EQ(pack_fwrite(BYTES.data(), 0, file), 0);
    EXPECT_EQ(pack_fwrite(BYTES.data(), -1, file), 0);
    EXPECT_EQ(pack_fclose(file), 0);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{'B', 'M', 1, 2}));
}

TEST(MemoryPackfile, APictureWrittenIntoMemoryIsTheFileOnDisk)
{
    BITMAP *picture = create_bitmap_ex(8, 320, 240);
    ASSERT_NE(picture, nullptr);
    for (int y = 0; y < picture->h; ++y) {
        for (int x = 0; x < picture->w; ++x) {
            // The mask keeps colours within 8 bits: x = 37, y = 0 gives 259, stored as 3.
            putpixel(picture, x, y, (x * 7 + y * 3) & 0xff);
        }
    }
    PALETTE palette;
    for (int i = 0; i < PAL_SIZE; ++i) {
        // Allegro's palette components run from 0 to 63, hence the division and remainder; entry
        // 255 becomes 63, 0, 63.
        palette[i] = RGB{static_cast<unsigned char>(i / 4), static_cast<unsigned char>(63 - i / 4),
                         static_cast<unsigned char>(i % 64), 0};
    }
    std::vector<uint8_t> bytes;
    PACKFILE *file = open_memory_writing(bytes);
    ASSERT_NE(file, nullptr);
    // These refused calls come before the save, so a stray byte or a lasting error from them would
    // show in the checks below.
    EXPECT_EQ(pack_getc(file), EOF) << "a writing stream reads nothing";
    EXPECT_EQ(pack_ungetc('x', file), EOF);
    std::array<uint8_t, 4> none{};
    EXPECT_EQ(pack_fread(none.data(), none.size(), file), 0);
    EXPECT_NE(pack_fseek(file, 1), 0);
    EXPECT_EQ(save_bmp_pf(file, picture, palette), 0);
    EXPECT_FALSE(pack_feof(file));
    EXPECT_EQ(pack_ferror(file), 0);
    EXPECT_EQ(pack_fclose(file), 0);
    ASSERT_EQ(save_bmp("on_disk.bmp", picture, palette), 0);
    const std::string on_disk = read_file("on_disk.bmp");
    EXPECT_GT(bytes.size(), 320u * 240u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), on_disk);
    destroy_bitmap(picture);
}
