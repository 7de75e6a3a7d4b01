// Takes a file name apart by a format: %v the drive ("C:", or nothing where
// paths have no drive), %p the folder ending in a separator, %n the name
// without its extension, %e the extension with its dot, %% a percent sign.
// A relative name is first made absolute against `currentDirectory`.
#ifndef QV32_CORE_FILENAME_TRANSFORM_H
#define QV32_CORE_FILENAME_TRANSFORM_H

#include <string>

namespace qv32 {

struct PathStyle {
    bool drives;      // names may start with a drive letter and a colon
    char separator;   // the separator written into results
};

std::string TransformFileName(const std::string &format, const std::string &name,
                              const std::string &currentDirectory, const PathStyle &style);

} // namespace qv32

#endif
