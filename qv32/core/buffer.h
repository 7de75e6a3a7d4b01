// The text of one file, with a cursor, a selection and a stack of saved
// cursor positions. The text is kept byte for byte as it was loaded: line
// ends, a missing final newline and any 8-bit byte survive a round trip.
#ifndef QV32_CORE_BUFFER_H
#define QV32_CORE_BUFFER_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qv32 {

class Buffer {
public:
    Buffer() = default;
    explicit Buffer(std::string text) : text_(std::move(text)) {}

    const std::string &Text() const { return text_; }
    size_t Cursor() const { return cursor_; }
    void SetCursor(size_t offset);

    // Lines end at "\n"; a "\r" before it belongs to the line end, not to
    // the line. The text after the last "\n" is the last line, empty when
    // the text ends with a newline.
    void MoveToTop();
    void MoveToLineStart();
    void MoveToLastLine();
    void MoveToLineEnd();

    // A selection begun at the cursor follows the cursor until it is
    // normalised, which fixes it from its lower to its upper end.
    void BeginSelection(int type);
    void NormaliseSelection();
    void RemoveSelection();
    int SelectionType() const { return selectionType_; }
    bool HasSelection() const { return selectionType_ != 0; }
    void Select(size_t from, size_t to, int type = 1);
    size_t SelectionStart() const;
    size_t SelectionEnd() const;
    std::string_view SelectedText() const;

    // Deletes the selected text; the cursor goes to where it stood.
    bool DeleteSelection();
    // Inserts at the cursor, which stays at the start of the inserted text.
    void Insert(std::string text);

    // Saved positions are offsets that edits leave alone, so that text put
    // back as it was brings its positions back too; restoring one past the
    // end of the text goes to the end.
    void SavePosition();
    bool RestorePosition();
    int DropPositions(int count);
    size_t SavedPositions() const { return saved_.size(); }

private:
    size_t LineStart(size_t offset) const;
    size_t LineEnd(size_t offset) const;

    std::string text_;
    size_t cursor_ = 0;
    int selectionType_ = 0;
    bool following_ = false;
    size_t anchor_ = 0;
    size_t start_ = 0;
    size_t end_ = 0;
    std::vector<size_t> saved_;
};

} // namespace qv32

#endif
