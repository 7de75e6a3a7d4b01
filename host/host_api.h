// The operations that the host editor exports to its extension modules.
//
// A module imports these by name from the host executable ("QV32.exe" on
// Windows, the loading program itself on Linux); it never links a host
// library of its own. Every host string returned here (StrNew, StrAppend,
// TransformFilename) belongs to the caller until it is given back with
// StrFree; SysQArgv's string stays the host's.
//
// A result means something only where a comment below says what: hosts
// differ in every other result (one editor's 0 is another's 1), so a module
// that examines it breaks on some host. Bare file names resolve in the host
// process's current directory, which a command started by SysExec inherits.
#ifndef QV_HOST_API_H
#define QV_HOST_API_H

#if defined(_WIN32) && !defined(_WIN64)
#define QV_HOSTCALL __cdecl
#else
#define QV_HOSTCALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Makes the declared export callable by name.
int QV_HOSTCALL LibExport(const char *declaration);

// The selection type; 0 when nothing is selected.
int QV_HOSTCALL MarkQSelType(void);
int QV_HOSTCALL MarkSavePos(void);
int QV_HOSTCALL MarkRestorePos(void);
int QV_HOSTCALL MarkDropPos(int count);
int QV_HOSTCALL MarkBeginSel(int type);
int QV_HOSTCALL MarkNormalizeSel(void);
int QV_HOSTCALL MarkRemoveSel(void);

int QV_HOSTCALL MovTopBuf(void);
int QV_HOSTCALL MovHome(void);
int QV_HOSTCALL MovEOF(void);
int QV_HOSTCALL MovEOL(void);

// 0 when the selection has been written; any other result is a failure.
int QV_HOSTCALL BufWriteSelection(const char *filename);
// Inserts the file's text at the cursor.
int QV_HOSTCALL BufInsertFile(const char *filename);
int QV_HOSTCALL BufDelSelection(void);

// A handle of 1 or more; below 1 when the file could not be opened.
int QV_HOSTCALL FileOpen(const char *filename, int mode);
// The open file's size; 0 when it is empty.
long QV_HOSTCALL FileSize(int handle);
int QV_HOSTCALL FileClose(int handle);
// Deleting a file that does not exist is harmless.
int QV_HOSTCALL FileDelete(const char *filename);

int QV_HOSTCALL MsgWarning(const char *text);

char *QV_HOSTCALL StrNew(const char *text);
// Consumes `string`: only the returned string may be used afterwards.
char *QV_HOSTCALL StrAppend(char *string, const char *text);
void QV_HOSTCALL StrFree(char *string);

char *QV_HOSTCALL SysQArgv(int index);
char *QV_HOSTCALL TransformFilename(const char *format, const char *filename);
int QV_HOSTCALL SysWaitStart(void);
int QV_HOSTCALL SysWaitEnd(void);
// Returns when the command line has finished; -1 when it could not be run.
// What the other results and the two options mean is the host's own.
int QV_HOSTCALL SysExec(const char *commandLine, int flags, int show);

#ifdef __cplusplus
}
#endif

#include "window.h"

#ifdef __cplusplus
extern "C" {
#endif

WindowHandle QV_HOSTCALL WinQHFrame(void);

#ifdef __cplusplus
}
#endif

#endif
