/*
 * Collects the bytes of one line in a single block that the buffer owns, grown through
 * GrowLineMemory and freed by the destructor. Copies get a block of their own.
 */
#pragma once

#include <cstddef>
#include <cstring>
#include <new>

#include "line_memory.h"

namespace windent {

// An unfinished line, which may grow to any length (see LineMemory).
class LineBuffer {
public:
    LineBuffer() = default;
    LineBuffer(const LineBuffer &other) { Append(other.memory_.data, other.size_); }
    LineBuffer &operator=(const LineBuffer &other)
    {
        // Without this test, self-assignment would clear the line before copying it.
        if (this != &other) {
            Clear();
            Append(other.memory_.data, other.size_);
        }
        return *this;
    }
    ~LineBuffer() { FreeLineMemory(memory_); }

    // Growing may move the block, so earlier Data() pointers lapse and `data` must not point into
    // this buffer.
    void Append(const char *data, size_t size)
    {
        if (size == 0)
            return;
        if (size > memory_.capacity - size_) {
            const size_t needed = size_ + size;
            // A sum that wraps round is smaller than size_.
            if (needed < size_ || !GrowLineMemory(memory_, size_, needed))
                throw std::bad_alloc();
        }
        std::memcpy(memory_.data + size_, data, size);
        size_ += size;
    }
    // Keeps the block for the next line, unlike Release.
    void Clear() { size_ = 0; }
    // Needs n <= Size().
    void DropFront(size_t n)
    {
        std::memmove(memory_.data, memory_.data + n, size_ - n);
        size_ -= n;
    }
    void Release()
    {
        FreeLineMemory(memory_);
        size_ = 0;
    }
    const char *Data() const { return memory_.data; }
    size_t Size() const { return size_; }
    bool Empty() const { return size_ == 0; }
    char Back() const { return memory_.data[size_ - 1]; }

private:
    LineMemory memory_;
    size_t size_ = 0;
};

} // namespace windent
