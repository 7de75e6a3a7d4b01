// The buffer model: what the module relies on of the cursor, the selection
// and the saved positions, and byte-exact round trips through files.
#include <gtest/gtest.h>

#include <string>

#include "buffer.h"
#include "file_table.h"
#include "fileio.h"
#include "scratch.h"

namespace {

// The moves the indent command makes to select the whole buffer.
void SelectWholeBuffer(qv32::Buffer &buffer)
{
    buffer.MoveToTop();
    // MoveToTop changes the line but keeps the column, so it takes this second move to reach
    // offset 0. MoveToLastLine is paired with MoveToLineEnd for the same reason.
    buffer.MoveToLineStart();
    buffer.BeginSelection(1);
    buffer.MoveToLastLine();
    buffer.MoveToLineEnd();
    // Fixes the range; until then the selection's moving end follows the cursor.
    buffer.NormaliseSelection();
}

std::string AllBytes()
{
    std::string bytes;
    // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would
    // not end. The result holds NUL, CR and LF among the rest, so any text-mode handling would
    // show.
    for (int i = 0; i < 256; ++i)
        bytes += static_cast<char>(i);
    return bytes;
}

struct TextCase {
    const char *name;
    std::string text;
};

class BufferText : public testing::TestWithParam<TextCase> {};

TEST_P(BufferText, WholeBufferSelectionRoundTripsThroughFilesByteForByte)
{
    const std::string &text = GetParam().text;
    // The starting cursor must not matter: start, middle and end have to give the same selection.
    // For the empty text all three are 0.
    for (size_t cursor : {size_t(0), text.size() / 2, text.size()}) {
        SCOPED_TRACE(cursor);
        Scratch scratch;
        qv32::Buffer buffer(text);
        buffer.SetCursor(cursor);
        SelectWholeBuffer(buffer);
        EXPECT_EQ(buffer.SelectionStart(), 0u);
        EXPECT_EQ(buffer.SelectionEnd(), text.size());
        std::string error;
        ASSERT_TRUE(fileio::WriteWhole("copy", std::string(buffer.SelectedText()), &error)) << error;

        std::string back;
        ASSERT_TRUE(fileio::ReadWhole("copy", &back, &error)) << error;
        // The "Empty" case passes here too, so deleting an empty selection has to succeed rather
        // than report that there was nothing to delete.
        ASSERT_TRUE(buffer.DeleteSelection());
        EXPECT_EQ(buffer.Text(), "");
        buffer.Insert(back);
        // Compared inside EXPECT_TRUE so that a failure prints the message and not both texts;
        // LongLine alone is over two megabytes.
        EXPECT_TRUE(buffer.Text() == text) << "the text changed in the round trip";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, BufferText,
    testing::Values(TextCase{"Empty", ""}, TextCase{"Lf", "int a;\n  int b;\n"},
                    TextCase{"Crlf", "int a;\r\n  int b;\r\n"}, TextCase{"NoFinalNewline", "a\nb"},
                    TextCase{"MixedLineEnds", "a\r\nb\nc\r\n\r\n"}, TextCase{"OnlyNewlines", "\n\n\n"},
                    TextCase{"CarriageReturnAlone", "a\rb\r"},
                    TextCase{"LongLine", std::string(1 << 20, 'x') + "\n" + std::string(1 << 20, 'y')},
                    TextCase{"EveryByte", AllBytes() + "\n" + AllBytes()}),
    [](const testing::TestParamInfo<TextCase> &info) { return info.param.name; });

TEST(BufferCursor, LineMovesStopAtTheLineEndBeforeItsCarriageReturn)
{
    // Offsets: "ab" is 0 to 1 with its CR at 2, "cdef" starts at 4 with its CR at 8, "xy" starts
    // at 10 and the text ends at 12.
    qv32::Buffer buffer("ab\r\ncdef\r\nxy");
    buffer.SetCursor(7);  // "cde|f", a column past the first line's end
    // Column 3 does not exist on the first line, so the cursor is held at 2, in front of the CR
    // and not between CR and LF.
    buffer.MoveToTop();
    EXPECT_EQ(buffer.Cursor(), 2u);
    buffer.MoveToLineEnd();
    EXPECT_EQ(buffer.Cursor(), 2u);
    buffer.SetCursor(6);
    buffer.MoveToLineEnd();
    EXPECT_EQ(buffer.Cursor(), 8u);
    buffer.MoveToLineStart();
    EXPECT_EQ(buffer.Cursor(), 4u);
    // The last line has no line end, so its end is the size of the text, 12.
    buffer.MoveToLastLine();
    buffer.MoveToLineEnd();
    EXPECT_EQ(buffer.Cursor(), 12u);
}

TEST(BufferSelection, WholeBufferSelectionReplacesAPartialOne)
{
    qv32::Buffer buffer("one\ntwo\nthree\n");
    // The end offset is exclusive: 4 to 7 covers "two" and leaves out the newline at 7.
    buffer.Select(4, 7);
    EXPECT_EQ(buffer.SelectedText(), "two");
    buffer.SetCursor(5);
    SelectWholeBuffer(buffer);
    EXPECT_EQ(buffer.SelectedText(), "one\ntwo\nthree\n");
    EXPECT_EQ(buffer.SelectionType(), 1);
}

TEST(BufferSelection, SelectionFollowsTheCursorUntilNormalised)
{
    qv32::Buffer buffer("abcdef");
    buffer.SetCursor(4);
    buffer.BeginSelection(1);
    // The cursor moves back past the anchor at 4, so the range is 1 to 4, "bcd": the selection has
    // to order its two ends itself.
    buffer.SetCursor(1);
    EXPECT_EQ(buffer.SelectedText(), "bcd");
    buffer.NormaliseSelection();
    // Without the normalising above, this move would stretch the selection from the anchor at 4 to
    // 6, giving "ef".
    buffer.SetCursor(6);
    EXPECT_EQ(buffer.SelectedText(), "bcd");
    // Drops only the marking, where DeleteSelection takes the text with it; type 0 means no
    // selection.
    buffer.RemoveSelection();
    EXPECT_EQ(buffer.SelectionType(), 0);
    EXPECT_EQ(buffer.Text(), "abcdef");
}

TEST(BufferPositions, RestoreReturnsTheCursorAndDropKeepsIt)
{
    qv32::Buffer buffer("line one\nline two\n");
    // The second line starts at 9, so 12 is its column 3. The saved position has to bring back
    // line and column after both moves.
    buffer.SetCursor(12);
    buffer.SavePosition();
    buffer.MoveToTop();
    buffer.MoveToLineStart();
    EXPECT_TRUE(buffer.RestorePosition());
    EXPECT_EQ(buffer.Cursor(), 12u);
    EXPECT_EQ(buffer.SavedPositions(), 0u);

    buffer.SavePosition();
    buffer.SetCursor(3);
    // Returns how many positions went and leaves the cursor at 3, where RestorePosition would have
    // put it back at 12.
    EXPECT_EQ(buffer.DropPositions(1), 1);
    EXPECT_EQ(buffer.Cursor(), 3u);
    EXPECT_EQ(buffer.SavedPositions(), 0u);
    // With nothing saved, a restore reports false.
    EXPECT_FALSE(buffer.RestorePosition());
}

TEST(BufferEdit, InsertionLeavesTheCursorAtItsStart)
{
    qv32::Buffer buffer("ac");
    buffer.SetCursor(1);
    // The cursor stays in front of the new text, so a second insertion here would land before the
    // "b".
    buffer.Insert("b");
    EXPECT_EQ(buffer.Text(), "abc");
    EXPECT_EQ(buffer.Cursor(), 1u);
}

} // namespace
