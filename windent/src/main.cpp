// windent: re-indents C-family source. The editor module starts it as
// "windent.exe INPUT OUTPUT" in the editor's current directory.
#include <cstdio>
#include <string>
#include <vector>

#include "fileio.h"
#include "indenter.h"
#include "options.h"
#include "recognise.h"

namespace {

const char kProfile[] = ".windent";

int Usage(const std::string &message)
{
    std::fprintf(stderr, "windent: %s\nTry 'windent --help' for more information.\n", message.c_str());
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    fileio::UseBinaryStandardStreams();
    fileio::RemoveTemporariesOnInterrupt();
    windent::Options options;
    std::string error;

    std::string profile;
    if (std::FILE *probe = std::fopen(kProfile, "rb")) {
        std::fclose(probe);
        if (!fileio::ReadWhole(kProfile, &profile, &error)) {
            std::fprintf(stderr, "windent: %s\n", error.c_str());
            return 1;
        }
        if (!windent::ApplyOptions(windent::ProfileWords(profile), false, &options, &error))
            return Usage(std::string(kProfile) + ": " + error);
    }
    if (!windent::ApplyOptions(std::vector<std::string>(argv + 1, argv + argc), true, &options, &error))
        return Usage(error);
    if (options.help) {
        std::fputs(windent::kUsage, stdout);
        return 0;
    }
    if (options.version) {
        std::printf("windent %s\n", WINDENT_VERSION);
        return 0;
    }
    if (options.files.size() != 2)
        return Usage(options.files.size() < 2 ? "INPUT and OUTPUT are needed" : "too many files");

    const std::string &input = options.files[0];
    const std::string &output = options.files[1];
    std::string text;
    if (!fileio::ReadWhole(input, &text, &error)) {
        std::fprintf(stderr, "windent: %s\n", error.c_str());
        return 1;
    }
    const windent::Recognition recognition = windent::RecogniseCFamily(text);
    if (!recognition.accepted) {
        std::fprintf(stderr, "windent: %s: left unchanged: %s\n", input == "-" ? "standard input" : input.c_str(),
                     recognition.reason.c_str());
        return 3;
    }
    const std::string result = windent::Reindent(text, options.style);
    if (!fileio::WriteWhole(output, result, &error)) {
        std::fprintf(stderr, "windent: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
