// Linked into every test program: the program does not end while other threads of it are still ending.
//
// Qt's thread pool runs its threads detached. QtGui hands it large fills and image conversions, so any window test
// starts some; the application object's destructor waits until their work is done, but each thread still has to
// unwind and leave after that, and on a loaded machine it may not have when main returns. LeakSanitizer's check at
// exit stops every thread of the process under ptrace, and a thread caught in the middle of leaving can crash its
// tracer ("Tracer caught signal 11"), failing a program whose cases all passed. Waiting here, after main and before
// that check, removes the race.
#include <QDir>

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

qsizetype RunningThreads()
{
    return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
}

struct WaitForOtherThreadsAtExit
{
    ~WaitForOtherThreadsAtExit()
    {
        using namespace std::chrono_literals;
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (RunningThreads() > 1) {
            if (std::chrono::steady_clock::now() > deadline) {
                // Not one that is ending: something keeps a thread for good. Say so, the leak check may fail.
                std::fprintf(stderr, "%lld threads still run at exit\n", static_cast<long long>(RunningThreads()));
                return;
            }
            std::this_thread::sleep_for(1ms);
        }
    }
};

const WaitForOtherThreadsAtExit waitAtExit;

} // namespace
