// Decides whether a text is C or C++ before windent touches it. The editor
// hands windent whatever its buffer holds (a Python program, a Makefile, a
// letter), and re-indenting those as C destroys them, so windent only goes on
// when the text reads as C or C++.
#ifndef WINDENT_RECOGNISE_H
#define WINDENT_RECOGNISE_H

#include <cstddef>
#include <string>
#include <string_view>

namespace windent {

// Only the start of a text is read: the verdict costs the same on any input.
constexpr std::size_t kRecognitionSample = 64 * 1024;

struct Recognition {
    bool accepted = true;
    std::string reason;  // when refused: why, as one phrase for a message
};

// An empty or blank text is accepted: re-indenting it changes nothing.
Recognition RecogniseCFamily(std::string_view text);

} // namespace windent

#endif
