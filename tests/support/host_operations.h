// The operations the editor's executable exports to its modules, as its
// definition file names them (the build passes the list in).
#ifndef QV_TESTS_HOST_OPERATIONS_H
#define QV_TESTS_HOST_OPERATIONS_H

#include <set>
#include <sstream>
#include <string>

inline std::set<std::string> HostOperations()
{
    std::set<std::string> names;
    std::istringstream list(QV_HOST_OPERATIONS);
    for (std::string name; std::getline(list, name, ',');)
        names.insert(name);
    return names;
}

#endif
