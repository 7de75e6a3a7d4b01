/*
 * Maps integer handles to C streams; the table owns each stream until Close or the destructor
 * closes it, and numbers are not reused.
 */
#include "file_table.h"

#include <sys/stat.h>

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
    // fclose ends the stream even when it reports an error, so the entry goes either way;
    // otherwise the destructor would close it again.
    const int result = std::fclose(it->second) == 0 ? 0 : -1;
    files_.erase(it);
    return result;
}

} // namespace qv32
