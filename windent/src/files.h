// Reading the input in pieces and writing the output, which appears whole
// or not at all: it is written to a temporary file beside it and renamed
// into place only on Commit, because whoever waits for it takes whatever
// it holds. "-" is the standard input or output.
#ifndef WINDENT_FILES_H
#define WINDENT_FILES_H

#include <cstddef>
#include <string>

namespace windent {

// On failure, `error` holds the reason.
bool ReadWhole(const std::string &path, std::string *text, std::string *error);

class InputStream {
public:
    InputStream() = default;
    ~InputStream();
    InputStream(const InputStream &) = delete;
    InputStream &operator=(const InputStream &) = delete;

    bool Open(const std::string &path, std::string *error);
    // The number of bytes read: 0 at the end, -1 on an error.
    long long Read(char *buffer, size_t size, std::string *error);

private:
    int fd_ = -1;
    bool owned_ = false;
};

class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();  // aborts unless committed
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    bool Open(const std::string &path, std::string *error);
    bool Write(const char *data, size_t size, std::string *error);
    bool Commit(std::string *error);
    void Abort();

private:
    int fd_ = -1;
    bool standard_ = false;
    std::string path_;
    std::string temporary_;
};

void UseBinaryStandardStreams();

} // namespace windent

#endif
