// The built Windows files as the loader sees them: what the module exports
// and imports, and that nothing needs a runtime DLL beside the system's.
#include <gtest/gtest.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>

#include "host_operations.h"
#include "installed_files.h"
#include "pe_image.h"

namespace {

// Gives DLL names one spelling, since Windows ignores their case while std::set compares it. The
// unsigned char parameter matters because tolower is undefined for negative values.
std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

const std::set<std::string> kSystemDlls = {"kernel32.dll", "user32.dll", "msvcrt.dll"};

TEST(ModuleImage, ExportsTheHookAndTheCommandByNameWithTheirOrdinalsAndNothingElse)
{
    const PeImage image = ReadPeImage(BuiltFile("QVINDENT.dll").string());
    EXPECT_TRUE(image.isDll);
    // Comparing the whole map fails on a missing name, an additional one or a changed ordinal
    // alike.
    EXPECT_EQ(image.exportNames, (std::map<std::string, uint32_t>{{"_init", 2}, {"QVIndent", 3}}));
    EXPECT_EQ(image.exportedOrdinals.count(1), 0u) << "ordinal 1 must stay empty";
    // The map of names cannot show an export that has an ordinal but no name; counting the filled
    // slots does.
    EXPECT_EQ(image.exportedOrdinals.size(), 2u);
    for (const auto &entry : image.exportedOrdinals)
        EXPECT_NE(entry.second, image.entryPoint) << "the entry point is exported as ordinal " << entry.first;
}

// Set equality also fails when an expected import is gone, and it compares the spelling exactly as
// the file has it.
TEST(ModuleImage, ImportsOnlyFromTheHostAndUser32)
{
    const PeImage image = ReadPeImage(BuiltFile("QVINDENT.dll").string());
    EXPECT_EQ(image.importedDlls, (std::set<std::string>{"QV32.exe", "USER32.dll"}));
}

TEST(ModuleImage, EntryPointReportsSuccessForEveryReason)
{
    // Mapped without resolving its imports or running its entry point, so
    // that the entry point can be called here with each reason in turn.
    HMODULE module = LoadLibraryExA(BuiltFile("QVINDENT.dll").string().c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
    ASSERT_NE(module, nullptr);
    const PeImage image = ReadPeImage(BuiltFile("QVINDENT.dll").string());
    using Entry = BOOL(WINAPI *)(HINSTANCE, DWORD, LPVOID);
    // The image's entry point is an offset from where the module is mapped, so the base address is
    // added before the call.
    const Entry entry = reinterpret_cast<Entry>(reinterpret_cast<char *>(module) + image.entryPoint);
    // 77 is no reason that Windows defines; the entry point must answer TRUE to it as well.
    for (DWORD reason : {DWORD(DLL_PROCESS_ATTACH), DWORD(DLL_THREAD_ATTACH), DWORD(DLL_THREAD_DETACH),
                         DWORD(DLL_PROCESS_DETACH), DWORD(77)})
        EXPECT_EQ(entry(module, reason, nullptr), TRUE) << reason;
    FreeLibrary(module);
}

TEST(ProgramImages, NeedOnlySystemDlls)
{
    for (const char *name : {"QV32.exe", "windent.exe", "QVINDENT.dll"}) {
        SCOPED_TRACE(name);
        const PeImage image = ReadPeImage(BuiltFile(name).string());
        // System names match in any case, so "USER32.dll" passes as "user32.dll"; the host's name
        // must match exactly.
        for (const std::string &dll : image.importedDlls)
            EXPECT_TRUE(kSystemDlls.count(Lower(dll)) == 1 || dll == "QV32.exe") << dll;
    }
}

TEST(ProgramImages, HostExportsEveryOperationByName)
{
    const PeImage image = ReadPeImage(BuiltFile("QV32.exe").string());
    EXPECT_FALSE(image.isDll);
    // Only presence is checked here: further exports and the ordinals' values do not matter.
    for (const std::string &name : HostOperations())
        EXPECT_EQ(image.exportNames.count(name), 1u) << name;
}

} // namespace
