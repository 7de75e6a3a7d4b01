/*
 * Starts one program at a time and waits for it while signals may arrive. The handlers only set
 * flags and send SIGTERM to the running child; Wait and RunChild read those flags to decide when
 * to poll, kill or report a stop. HandleInterrupts must have installed the handlers before a
 * command timeout is used, because the default action of SIGALRM would end this process.
 */
#include "child_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform.h"

extern char **environ;

namespace platform {
namespace {

// Once set, this is never cleared, so later RunChild calls return -1 without starting anything.
volatile sig_atomic_t interruptSignal = 0;
volatile sig_atomic_t endAtOnce = 1;
volatile sig_atomic_t timedOut = 0;
volatile pid_t runningChild = 0;
double commandTimeout = 0;
bool childStopped = false;

void StopChild()
{
    const pid_t child = runningChild;
    // Zero means no child. The test matters because kill with pid 0 would signal this process's
    // whole group.
    if (child > 0)
        kill(child, SIGTERM);
}

void OnInterrupt(int signal)
{
    if (endAtOnce)
        _exit(128 + signal);
    // The first signal is kept, so the exit status names the one that began the shutdown.
    if (interruptSignal == 0)
        interruptSignal = signal;
    StopChild();
}

void OnAlarm(int)
{
    timedOut = 1;
    StopChild();
}

void Handle(int signal, void (*handler)(int))
{
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = handler;
    // No SA_RESTART: a wait for the child must wake up to end it.
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

sigset_t Interrupts()
{
    sigset_t set;
    sigemptyset(&set);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGALRM})
        sigaddset(&set, signal);
    return set;
}

void SetAlarm(double seconds)
{
    struct itimerval timer;
    std::memset(&timer, 0, sizeof timer);
    timer.it_value.tv_sec = static_cast<time_t>(seconds);
    timer.it_value.tv_usec = static_cast<suseconds_t>((seconds - static_cast<double>(timer.it_value.tv_sec)) * 1e6);
    // A zero timer means disarmed, so a positive time below one microsecond is raised to one. For
    // 2.5 the fields are 2 and 500000.
    if (seconds > 0 && timer.it_value.tv_sec == 0 && timer.it_value.tv_usec == 0)
        timer.it_value.tv_usec = 1;
    setitimer(ITIMER_REAL, &timer, nullptr);
}

// Waits for the child; once it has been asked to end, gives it two seconds
// to remove its own files before it is killed.
int Wait(pid_t pid)
{
    int status = 0;
    int waitedAfterStop = 0;
    for (;;) {
        const bool stopping = interruptSignal != 0 || timedOut;
        const pid_t done = waitpid(pid, &status, stopping ? WNOHANG : 0);
        if (done == pid)
            return status;
        if (done < 0 && errno != EINTR)
            return -1;
        if (stopping && done == 0) {
            // 200 polls of 10 ms make the two seconds. Testing for equality sends SIGKILL once,
            // while polling goes on until the child is reaped.
            if (++waitedAfterStop == 200)
                kill(pid, SIGKILL);
            usleep(10000);
        }
    }
}

} // namespace

void HandleInterrupts()
{
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        Handle(signal, OnInterrupt);
    Handle(SIGALRM, OnAlarm);
}

void SetInterruptEndsAtOnce(bool atOnce)
{
    endAtOnce = atOnce ? 1 : 0;
    // An interrupt recorded while ending was deferred takes effect here.
    if (atOnce && interruptSignal != 0)
        _exit(128 + interruptSignal);
}

int InterruptSignal() { return interruptSignal; }
void SetCommandTimeout(double seconds) { commandTimeout = seconds; }

bool ChildWasStopped() { return childStopped; }

int RunChild(const std::string &path, const std::vector<std::string> &arguments)
{
    childStopped = interruptSignal != 0;
    if (childStopped)
        return -1;
    std::vector<char *> argv;
    // The pointers borrow from arguments, which outlives the spawn call.
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);

    // The interrupts wait until the child is known to the handler; the
    // child starts with them unblocked and at their defaults.
    const sigset_t interrupts = Interrupts();
    sigset_t previous;
    sigprocmask(SIG_BLOCK, &interrupts, &previous);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setsigmask(&attributes, &previous);
    posix_spawnattr_setsigdefault(&attributes, &interrupts);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid;
    const int started = posix_spawn(&pid, path.c_str(), nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    // posix_spawn returns an error number instead of setting errno, and pid is meaningful only
    // when it returns 0.
    if (started == 0) {
        runningChild = pid;
        // Cleared before the alarm is armed, so a previous timeout is not taken for this child's.
        timedOut = 0;
        if (commandTimeout > 0)
            SetAlarm(commandTimeout);
    }
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    if (started != 0)
        return -1;

    const int status = Wait(pid);
    SetAlarm(0);
    runningChild = 0;
    childStopped = timedOut || interruptSignal != 0;
    if (timedOut) {
        std::fprintf(stderr, "qv32: warning: %s ran longer than %g s (--timeout) and was stopped\n", path.c_str(),
                     commandTimeout);
        return -1;
    }
    if (interruptSignal != 0 || status == -1)
        return -1;
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    // A child ended by SIGTERM, signal 15, gives 143.
    return 128 + WTERMSIG(status);
}

} // namespace platform
