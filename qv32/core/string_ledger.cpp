/*
 * Keeps the account of host strings by the address of their text. Create and Append enter live
 * strings, and Append and Release move them to a final state without freeing memory. Misuse is
 * recorded as a fault and execution goes on. EndCommand turns leaks into faults and drops the
 * command's entries, so TakeFaults has to follow it to see them.
 */
#include "string_ledger.h"

#include <cstring>

namespace qv32 {

char *StringLedger::Add(const std::string &text, bool hostOwned)
{
    Entry entry;
    entry.storage = std::make_unique<char[]>(text.size() + 1);
    std::memcpy(entry.storage.get(), text.data(), text.size());
    entry.storage[text.size()] = '\0';
    entry.hostOwned = hostOwned;
    char *p = entry.storage.get();
    // Moving the entry moves only the pointer to the heap block, so p stays valid both as the key
    // and as the module's string.
    entries_[p] = std::move(entry);
    return p;
}

char *StringLedger::Create(const std::string &text) { return Add(text, false); }
char *StringLedger::CreateHostOwned(const std::string &text) { return Add(text, true); }

void StringLedger::CheckArgument(const char *text, const char *operation)
{
    if (text == nullptr) {
        faults_.push_back(std::string(operation) + " was given a null string");
        return;
    }
    auto it = entries_.find(text);
    // Text from outside the ledger, such as a literal, is accepted without a fault.
    if (it == entries_.end())
        return;
    if (it->second.state == State::Released)
        faults_.push_back(std::string(operation) + " was given a string after StrFree released it");
    else if (it->second.state == State::Consumed)
        faults_.push_back(std::string(operation) + " was given a string after StrAppend consumed it");
}

char *StringLedger::Append(char *string, const char *text)
{
    CheckArgument(string, "StrAppend");
    CheckArgument(text, "StrAppend");
    std::string joined = std::string(string ? string : "") + (text ? text : "");
    auto it = entries_.find(string);
    // A string already released or consumed gets no second fault here, because CheckArgument has
    // recorded it. With "ab" live, appending "c" consumes "ab" and returns a new live "abc", so
    // Live() stays at 1.
    if (it == entries_.end())
        faults_.push_back("StrAppend was given a string that is not a host string");
    else if (it->second.hostOwned)
        faults_.push_back("StrAppend consumed a string that belongs to the host");
    else if (it->second.state == State::Live)
        it->second.state = State::Consumed;
    return Create(joined);
}

void StringLedger::Release(char *string)
{
    auto it = entries_.find(string);
    if (it == entries_.end()) {
        faults_.push_back("StrFree was given a string that is not a host string");
        return;
    }
    Entry &entry = it->second;
    if (entry.hostOwned)
        faults_.push_back("StrFree released a string that belongs to the host");
    else if (entry.state == State::Released)
        faults_.push_back("StrFree released a string twice");
    else if (entry.state == State::Consumed)
        faults_.push_back("StrFree released a string that StrAppend had consumed");
    else
        entry.state = State::Released;
}

void StringLedger::EndCommand()
{
    const size_t live = Live();
    // Leaks are counted before the erasure below, which would hide them. Host-owned entries stay,
    // so their pointers outlive the command.
    if (live > 0)
        faults_.push_back(std::to_string(live) + " host string(s) left unreleased");
    for (auto it = entries_.begin(); it != entries_.end();)
        it = it->second.hostOwned ? std::next(it) : entries_.erase(it);
}

size_t StringLedger::Live() const
{
    size_t live = 0;
    for (const auto &entry : entries_)
        if (!entry.second.hostOwned && entry.second.state == State::Live)
            ++live;
    return live;
}

std::vector<std::string> StringLedger::TakeFaults()
{
    std::vector<std::string> faults;
    faults.swap(faults_);
    return faults;
}

} // namespace qv32
