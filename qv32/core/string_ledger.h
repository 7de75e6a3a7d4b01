// The host strings handed to a module, with an account of each: a string is
// live from its creation until StrFree releases it or StrAppend consumes it.
// Released memory is kept until the command returns, so that a stale
// pointer is still recognised instead of aliasing a new string.
#ifndef QV32_CORE_STRING_LEDGER_H
#define QV32_CORE_STRING_LEDGER_H

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qv32 {

class StringLedger {
public:
    StringLedger() = default;
    StringLedger(const StringLedger &) = delete;
    StringLedger &operator=(const StringLedger &) = delete;

    char *Create(const std::string &text);
    // A string the host keeps, such as SysQArgv's: the module must never
    // release or consume it.
    char *CreateHostOwned(const std::string &text);

    // Records a fault when `text` is a string that is no longer live.
    void CheckArgument(const char *text, const char *operation);
    char *Append(char *string, const char *text);
    void Release(char *string);

    // Ends a command: every string still live is a leak, reported as a
    // fault; the memory of the command's strings is returned.
    void EndCommand();

    size_t Live() const;
    std::vector<std::string> TakeFaults();

private:
    enum class State { Live, Consumed, Released };
    struct Entry {
        std::unique_ptr<char[]> storage;
        State state = State::Live;
        bool hostOwned = false;
    };
    char *Add(const std::string &text, bool hostOwned);

    std::map<const char *, Entry> entries_;
    std::vector<std::string> faults_;
};

} // namespace qv32

#endif
