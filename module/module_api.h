// What the module exports to the host, and nothing more: the load hook and
// the command it declares.
#ifndef QV_MODULE_API_H
#define QV_MODULE_API_H

#if defined(_WIN32)
#define QV_EXPORT
#else
#define QV_EXPORT __attribute__((visibility("default")))
#endif

#define QV_COMMAND_DECLARATION "int QVIndent"

#ifdef __cplusplus
extern "C" {
#endif

// Called once by the host after loading; declares the command.
QV_EXPORT void _init(void);

// Re-indents the whole current buffer through the formatter. Returns 1 once
// the formatter's output has been put in place of the text, 0 when the text
// was left as it was (with a warning, except when the interpreter could not
// be started).
QV_EXPORT int QVIndent(void);

#ifdef __cplusplus
}
#endif

#endif
