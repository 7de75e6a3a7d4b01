/*
 * Edits one text held as a single string, with every position a byte offset into it. Lines are
 * found by searching for newlines on each move, so there is no line index to keep in step with
 * edits. While following_ is set, the selection is worked out from anchor_ and cursor_; otherwise
 * start_ and end_ hold it. DeleteSelection leaves the cursor at the gap, so an Insert after it
 * replaces the selected text.
 */
#include "buffer.h"

#include <algorithm>

namespace qv32 {

void Buffer::SetCursor(size_t offset) { cursor_ = std::min(offset, text_.size()); }

size_t Buffer::LineStart(size_t offset) const
{
    // Without this, offset - 1 would wrap round and rfind would search the whole text.
    if (offset == 0)
        return 0;
    size_t newline = text_.rfind('\n', offset - 1);
    return newline == std::string::npos ? 0 : newline + 1;
}

size_t Buffer::LineEnd(size_t offset) const
{
    size_t newline = text_.find('\n', offset);
    if (newline == std::string::npos)
        return text_.size();
    // For an offset between "\r" and "\n" the answer is the "\n", so the result never lies before
    // offset.
    if (newline > offset && text_[newline - 1] == '\r')
        return newline - 1;
    return newline;
}

void Buffer::MoveToTop()
{
    // The byte column is kept as far as the first line reaches: in "ab\ncdef" a cursor at 7 has
    // column 4 and lands at 2.
    size_t column = cursor_ - LineStart(cursor_);
    cursor_ = std::min(column, LineEnd(0));
}

void Buffer::MoveToLineStart() { cursor_ = LineStart(cursor_); }

void Buffer::MoveToLastLine()
{
    size_t column = cursor_ - LineStart(cursor_);
    size_t last = LineStart(text_.size());
    cursor_ = std::min(last + column, text_.size());
}

void Buffer::MoveToLineEnd() { cursor_ = LineEnd(cursor_); }

void Buffer::BeginSelection(int type)
{
    selectionType_ = type;
    following_ = true;
    anchor_ = cursor_;
}

void Buffer::NormaliseSelection()
{
    if (!following_)
        return;
    start_ = std::min(anchor_, cursor_);
    end_ = std::max(anchor_, cursor_);
    following_ = false;
}

void Buffer::RemoveSelection()
{
    selectionType_ = 0;
    following_ = false;
}

void Buffer::Select(size_t from, size_t to, int type)
{
    from = std::min(from, text_.size());
    to = std::min(to, text_.size());
    selectionType_ = type;
    following_ = false;
    start_ = std::min(from, to);
    end_ = std::max(from, to);
}

size_t Buffer::SelectionStart() const { return following_ ? std::min(anchor_, cursor_) : start_; }
size_t Buffer::SelectionEnd() const { return following_ ? std::max(anchor_, cursor_) : end_; }

std::string_view Buffer::SelectedText() const
{
    if (!HasSelection())
        return std::string_view();
    return std::string_view(text_).substr(SelectionStart(), SelectionEnd() - SelectionStart());
}

bool Buffer::DeleteSelection()
{
    if (!HasSelection())
        return false;
    // Copied before RemoveSelection clears following_, after which SelectionStart would read
    // start_, not the anchor and cursor.
    const size_t start = SelectionStart();
    text_.erase(start, SelectionEnd() - start);
    RemoveSelection();
    cursor_ = start;
    return true;
}

void Buffer::Insert(std::string text)
{
    // Replacing a whole buffer is the common case: take the text over
    // rather than copy it.
    if (text_.empty())
        text_ = std::move(text);
    else
        text_.insert(cursor_, text);
}

void Buffer::SavePosition() { saved_.push_back(cursor_); }

bool Buffer::RestorePosition()
{
    if (saved_.empty())
        return false;
    SetCursor(saved_.back());
    saved_.pop_back();
    return true;
}

int Buffer::DropPositions(int count)
{
    int dropped = 0;
    while (dropped < count && !saved_.empty()) {
        saved_.pop_back();
        ++dropped;
    }
    return dropped;
}

} // namespace qv32
