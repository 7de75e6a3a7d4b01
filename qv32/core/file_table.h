// Files that a module opens by name, identified by small integer handles.
// Handles start at 1, so that anything below 1 can mean failure.
#ifndef QV32_CORE_FILE_TABLE_H
#define QV32_CORE_FILE_TABLE_H

#include <cstdio>
#include <map>
#include <string>

namespace qv32 {

class FileTable {
public:
    FileTable() = default;
    FileTable(const FileTable &) = delete;
    FileTable &operator=(const FileTable &) = delete;
    ~FileTable();

    // Mode 0 opens for reading, 1 creates or truncates for writing. Returns
    // a handle of 1 or more, or -1.
    int Open(const std::string &name, int mode);
    // The size in bytes, or -1 for a handle that is not open.
    long Size(int handle) const;
    // 0 when closed, -1 for a handle that is not open.
    int Close(int handle);
    size_t OpenCount() const { return files_.size(); }

private:
    std::map<int, FILE *> files_;
    int next_ = 1;
};

} // namespace qv32

#endif
