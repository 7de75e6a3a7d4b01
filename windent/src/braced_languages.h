// The lines that mark a text as one of the languages that share C's
// braces and semicolons but not its literals: Rust, Go, Swift, Kotlin,
// JavaScript, TypeScript and Objective-C. C's lexer misreads those
// literals (Rust's lifetime "'a" as a character constant; strings that go
// on over lines), so that re-indenting such a text could change it.
#ifndef WINDENT_BRACED_LANGUAGES_H
#define WINDENT_BRACED_LANGUAGES_H

#include <string>

namespace windent::recognition {

// Why the line `code` (as SampleLine holds it) is such a language's, or
// nullptr where it may be C's. `settles` is set where one such line tells
// the text for good: their other lines end in ';' and braces as C's do.
const char *BracedLanguageMark(const std::string &code, bool *settles);

} // namespace windent::recognition

#endif
