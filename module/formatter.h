// Running the external formatter, "windent.exe", which stands in the host
// program's own directory and re-indents one file into another. The text
// passes through two fixed files in the host's current directory, so only
// one run may be under way at a time.
#ifndef QV_MODULE_FORMATTER_H
#define QV_MODULE_FORMATTER_H

#define QV_INPUT_FILE "a0x2y4z6.111"
#define QV_OUTPUT_FILE "a0x2y4z6.222"

#ifdef __cplusplus
extern "C" {
#endif

// A new host string: the host program's drive and directory followed by
// "windent.exe". The caller releases it with StrFree.
char *BuildFormatterPath(void);

// Consumes `path` and returns the formatter command that replaces it: the
// path in double quotes, then the input and the output file names.
char *AppendFormatterFiles(char *path);

// Runs `command` through the command interpreter and waits for it. Returns
// SysExec's result: -1 when the interpreter could not be run. `command`
// stays the caller's.
int RunFormatter(const char *command);

#ifdef __cplusplus
}
#endif

#endif
