/*
 * Makes a name absolute, cuts it into drive, folder, stem and extension, and pastes those pieces
 * into the format. It is all string work: the disk is not consulted, and "." or ".." folders stay
 * as written.
 */
#include "filename_transform.h"

#include <cctype>

namespace qv32 {
namespace {

bool IsSeparator(char c, const PathStyle &style) { return c == '/' || (style.drives && c == '\\'); }

bool HasDrive(const std::string &name, const PathStyle &style)
{
    return style.drives && name.size() >= 2 && name[1] == ':' &&
           std::isalpha(static_cast<unsigned char>(name[0]));
}

std::string Absolute(const std::string &name, const std::string &currentDirectory, const PathStyle &style)
{
    size_t rootAt = HasDrive(name, style) ? 2 : 0;
    if (rootAt < name.size() && IsSeparator(name[rootAt], style))
        return name;
    if (rootAt == 2)  // "C:name" is relative to that drive's folder; taken as its root
        return name.substr(0, 2) + style.separator + name.substr(2);
    std::string base = currentDirectory;
    if (!base.empty() && !IsSeparator(base.back(), style))
        base += style.separator;
    return base + name;
}

} // namespace

std::string TransformFileName(const std::string &format, const std::string &name,
                              const std::string &currentDirectory, const PathStyle &style)
{
    const std::string path = Absolute(name, currentDirectory, style);
    const size_t driveLength = HasDrive(path, style) ? 2 : 0;
    // Ends up just past the last separator: with drives, "C:\src\a.c" gives 7, so the folder is
    // "\src\" and the file "a.c".
    size_t folderEnd = driveLength;
    for (size_t i = driveLength; i < path.size(); ++i)
        if (IsSeparator(path[i], style))
            folderEnd = i + 1;
    const std::string drive = path.substr(0, driveLength);
    const std::string folder = path.substr(driveLength, folderEnd - driveLength);
    const std::string file = path.substr(folderEnd);
    // Only the last dot counts, so "a.tar.gz" splits into "a.tar" and ".gz". A leading dot starts
    // no extension: ".profile" is all stem.
    const size_t dot = file.rfind('.');
    const std::string stem = dot == std::string::npos || dot == 0 ? file : file.substr(0, dot);
    const std::string extension = stem.size() == file.size() ? std::string() : file.substr(dot);

    std::string out;
    for (size_t i = 0; i < format.size(); ++i) {
        // A percent sign at the very end has no letter after it and is copied as it is.
        if (format[i] != '%' || i + 1 == format.size()) {
            out += format[i];
            continue;
        }
        // Stepping i past the letter makes "%%n" come out as "%n" rather than as a percent sign
        // and the stem. Unknown letters keep their percent sign.
        switch (format[++i]) {
        case 'v': out += drive; break;
        case 'p': out += folder; break;
        case 'n': out += stem; break;
        case 'e': out += extension; break;
        case '%': out += '%'; break;
        default:
            out += '%';
            out += format[i];
        }
    }
    return out;
}

} // namespace qv32
