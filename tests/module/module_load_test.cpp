// The built module, loaded as a host loads it. The host operations it binds
// to are this program's own, the recording host's.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <set>
#include <string>
#include <vector>

#include "elf_reader.h"
#include "host_operations.h"
#include "recording_host.h"

namespace {

// Set equality works both ways: an extra export fails here just as a missing one does.
TEST(ModuleImage, ExportsOnlyTheHookAndTheCommandAndNeedsNoLibrary)
{
    const DynamicImage image = ReadDynamicImage(QV_MODULE_FILE);
    EXPECT_EQ(image.defined, (std::set<std::string>{"_init", "QVIndent"}));
    // SetFocus is let in beside the operations HostOperations() lists, since the command calls it
    // too: its recorded run ends with SetFocus(frame).
    std::set<std::string> allowed = HostOperations();
    allowed.insert("SetFocus");
    for (const std::string &name : image.undefined)
        EXPECT_EQ(allowed.count(name), 1u) << name << " is not a host operation";
    EXPECT_EQ(image.neededLibraries, std::set<std::string>{});
    // The module exports a function called _init, yet the loader must not run it on its own; the
    // host calls it by hand, as the Init test does.
    EXPECT_FALSE(image.hasInitialiser) << "the loader would run code at load time";
    EXPECT_FALSE(image.hasFinaliser);
}

class LoadedModule : public testing::Test {
protected:
    void SetUp() override
    {
        // Clearing the record before dlopen means a call made while loading would still be there
        // for LoadingMakesNoHostCall to find.
        recording::Reset();
        // RTLD_NOW binds the module's functions here, so an unresolved host operation fails the
        // load instead of a later call.
        handle = dlopen(QV_MODULE_FILE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
    }
    void TearDown() override
    {
        if (handle != nullptr)
            dlclose(handle);
    }
    // A lookup through a handle also searches that object's dependencies, and other libraries can
    // hold an _init of their own. So dladdr is asked which file the address lies in, and that must
    // be the very path given to dlopen.
    void *Export(const char *name)
    {
        void *symbol = dlsym(handle, name);
        EXPECT_NE(symbol, nullptr) << name;
        Dl_info info{};
        EXPECT_NE(dladdr(symbol, &info), 0);
        EXPECT_STREQ(info.dli_fname, QV_MODULE_FILE) << name << " does not come from the module";
        return symbol;
    }
    void *handle = nullptr;
};

TEST_F(LoadedModule, LoadingMakesNoHostCall)
{
    EXPECT_EQ(recording::Calls(), std::vector<std::string>{});
}

TEST_F(LoadedModule, InitIsTheModulesOwnAndDeclaresTheCommand)
{
    auto init = reinterpret_cast<void (*)()>(Export("_init"));
    ASSERT_NE(init, nullptr);
    init();
    EXPECT_EQ(recording::Calls(), std::vector<std::string>{R"(LibExport("int QVIndent"))"});
}

TEST_F(LoadedModule, CommandRunsAgainstTheLoadingProgramsHost)
{
    auto command = reinterpret_cast<int (*)()>(Export("QVIndent"));
    ASSERT_NE(command, nullptr);
    recording::Script script;
    script.fileOpenResults = {-1, 5};
    recording::Reset(script);

    EXPECT_EQ(command(), 1);
    // Fatal on purpose: front() and back() below are undefined on an empty vector.
    ASSERT_FALSE(recording::Calls().empty());
    EXPECT_EQ(recording::Calls().front(), "MarkQSelType()");
    EXPECT_EQ(recording::Calls().back(), "SetFocus(frame)");
    EXPECT_EQ(recording::LiveStrings(), 0);
}

TEST_F(LoadedModule, UnloadingMakesNoHostCall)
{
    dlclose(handle);
    // Cleared so that TearDown does not close the handle a second time.
    handle = nullptr;
    EXPECT_EQ(recording::Calls(), std::vector<std::string>{});
}

} // namespace
