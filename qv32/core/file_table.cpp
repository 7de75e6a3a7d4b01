#include "file_table.h"

#include <sys/stat.h>

#include <algorithm>

namespace qv32 {

FileTable::~FileTable()
{
    for (auto &entry : files_)
        std::fclose(entry.second);
}

int FileTable::Open(const std::string &name, int mode)
{
    if (mode != 0 && mode != 1)
        return -1;
    FILE *file = std::fopen(name.c_str(), mode == 0 ? "rb" : "wb");
    if (file == nullptr)
        return -1;
    const int handle = next_++;
    files_[handle] = file;
    return handle;
}

long FileTable::Size(int handle) const
{
    auto it = files_.find(handle);
    if (it == files_.end())
        return -1;
    struct stat info;
    if (fstat(fileno(it->second), &info) != 0)
        return -1;
    return static_cast<long>(info.st_size);
}

int FileTable::Close(int handle)
{
    auto it = files_.find(handle);
    if (it == files_.end())
        return -1;
    const int result = std::fclose(it->second) == 0 ? 0 : -1;
    files_.erase(it);
    return result;
}

bool ReadRest(FILE *stream, std::string *text)
{
    char chunk[1 << 16];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, stream)) > 0)
        text->append(chunk, got);
    return !std::ferror(stream);
}

bool ReadWholeFile(const std::string &name, std::string *text)
{
    FILE *file = std::fopen(name.c_str(), "rb");
    if (file == nullptr)
        return false;
    // Read straight into a string of the file's size: a buffer's text can be
    // large, and every extra copy of it shows in the command's time.
    std::string content;
    struct stat info;
    if (fstat(fileno(file), &info) == 0 && info.st_size > 0)
        content.resize(static_cast<size_t>(info.st_size));
    size_t have = std::fread(&content[0], 1, content.size(), file);
    content.resize(have);
    const bool ok = !std::ferror(file) && ReadRest(file, &content);  // a file that grew meanwhile
    std::fclose(file);
    if (ok)
        text->swap(content);
    return ok;
}

bool WriteWholeFile(const std::string &name, std::string_view text)
{
    FILE *file = std::fopen(name.c_str(), "wb");
    if (file == nullptr)
        return false;
    // Pieces of a megabyte: one write of a whole large buffer is several
    // times slower, the source falling out of the cache as the kernel copies.
    const size_t piece = 1 << 20;
    bool written = true;
    for (size_t done = 0; written && done < text.size(); done += piece) {
        const size_t length = std::min(piece, text.size() - done);
        written = std::fwrite(text.data() + done, 1, length, file) == length;
    }
    const bool closed = std::fclose(file) == 0;
    return written && closed;
}

} // namespace qv32
