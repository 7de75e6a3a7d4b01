// Builds and runs the formatter's command line.
//
// The path is quoted because the host usually lives in a folder such as
// "C:\Program Files (x86)\...": unquoted, the interpreter would split it at
// the first space and could start "C:\Program.exe" instead. The interpreter
// strips the first and the last quote of what follows /c whenever the text
// holds more than one pair, so the whole command gets one more pair that is
// there only to be stripped; the inner quotes then reach the formatter's
// start intact, and "& ( ) ^" in the path stay plain characters.
#include "formatter.h"

#include "host_api.h"

char *BuildFormatterPath(void)
{
    char *directory = TransformFilename("%v%p", SysQArgv(0));
    return StrAppend(directory, "windent.exe");
}

char *AppendFormatterFiles(char *path)
{
    char *command = StrNew("\"");
    command = StrAppend(command, path);
    StrFree(path);
    command = StrAppend(command, "\"");
    command = StrAppend(command, " ");
    command = StrAppend(command, QV_INPUT_FILE);
    command = StrAppend(command, " ");
    command = StrAppend(command, QV_OUTPUT_FILE);
    return command;
}

int RunFormatter(const char *command)
{
    SysWaitStart();
    char *interpreter = StrNew("CMD.EXE ");
    interpreter = StrAppend(interpreter, " /c \"");
    interpreter = StrAppend(interpreter, command);
    interpreter = StrAppend(interpreter, "\"");
    int result = SysExec(interpreter, 0, 6);
    SysWaitEnd();
    StrFree(interpreter);
    return result;
}
