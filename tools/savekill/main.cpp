// Kills a process that saves the profile list in a loop, at random moments,
// and starts again after each kill: every start must read a list (not find
// it damaged, not find none) at least as new as the one read before.
//
//   bw_savekill [rounds [longest delay in microseconds [seed]]]
//
// Defaults: 1000 rounds, kills up to three times as long after the saving
// starts as one save takes here (measured first), a seed from the clock.
// The saves folder is a fresh one in TMPDIR (or /tmp), removed at the end.
// Prints each lost list and a summary; exit 1 when a list was lost. SIGTERM
// or SIGINT ends the run after the round, its child killed and its folder
// removed (exit 128 + the signal); a child never outlives it.
#include "core/textconvert.h"
#include "game/profiles.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <signal.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// The signal that asks the run to end, 0 while none came.
volatile sig_atomic_t g_Stop = 0;
void OnStop(int signal)
{
    g_Stop = signal;
}

// A list the size of a played game's: the generation's profile and others.
const int PaddingProfiles = 40;

std::unique_ptr<game::CProfileManager> Start(const std::string& folder)
{
    std::unique_ptr<game::CProfileManager> manager(new game::CProfileManager);
    manager->SetOptionsSelector(nullptr);
    manager->SetSavesFolder(bw::misc::Utf8ToWide(folder));
    manager->Load();
    return manager;
}

// The generation of the list read, from its current profile "g<n>"; -1 for
// no list.
long Generation(game::CProfileManager& manager)
{
    const game::CProfile* current = manager.GetCurrentProfile();
    if (manager.GetCorruptFlag() || !current || current->GetName().compare(0, 1, L"g") != 0)
        return -1;
    return std::wcstol(current->GetName().c_str() + 1, nullptr, 10);
}

void MakeList(game::CProfileManager& manager, long generation)
{
    manager.Clear();
    for (int i = 0; i < PaddingProfiles; ++i)
    {
        game::CProfile* profile = manager.CreateProfile(L"player " + std::to_wstring(i), false);
        profile->SetPointsCount(static_cast<int>(generation));
        profile->SetVariableValue("round", static_cast<int>(generation));
        profile->SetLevelStepAvailable("level " + std::to_string(i));
    }
    manager.CreateProfile(L"g" + std::to_wstring(generation), true);
}

// The child: starts as the game does, then saves newer lists until killed.
[[noreturn]] void SaveUntilKilled(const std::string& folder, int ready, pid_t parent)
{
    // Killed with the run, however the run ends.
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent)
        _exit(2);
    std::unique_ptr<game::CProfileManager> manager = Start(folder);
    long generation = Generation(*manager);
    const char byte = 1;
    if (write(ready, &byte, 1) != 1)
        _exit(2);
    for (;;)
    {
        MakeList(*manager, ++generation);
        if (!manager->Save())
            _exit(3);
    }
}

// Starts the child, kills it after delay microseconds; false when it ended
// on its own.
bool KillDuringSaves(const std::string& folder, unsigned delay)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return false;
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child == 0)
    {
        close(pipeEnds[0]);
        SaveUntilKilled(folder, pipeEnds[1], parent);
    }
    close(pipeEnds[1]);
    char byte = 0;
    const bool started = child > 0 && read(pipeEnds[0], &byte, 1) == 1;
    close(pipeEnds[0]);
    if (started)
        usleep(delay);
    // Also a child that a signal kept from starting is not left saving.
    if (child > 0)
        kill(child, SIGKILL);
    int status = 0;
    while (child > 0 && waitpid(child, &status, 0) < 0 && errno == EINTR)
    {
    }
    return started && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}
} // namespace

int main(int argc, char** argv)
{
    const long rounds = argc > 1 ? std::atol(argv[1]) : 1000;
    // No SA_RESTART: a wait in the round returns to look.
    struct sigaction stop = {};
    stop.sa_handler = &OnStop;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGTERM, &stop, nullptr);
    sigaction(SIGINT, &stop, nullptr);
    const unsigned seed =
        argc > 3 ? static_cast<unsigned>(std::atol(argv[3]))
                 : static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/bw_savekill.XXXXXX";
    if (!mkdtemp(&pattern[0]))
    {
        std::perror("mkdtemp");
        return 2;
    }
    const std::string folder = pattern + "/saves";
    const int timedSaves = 5;
    const auto before = std::chrono::steady_clock::now();
    {
        std::unique_ptr<game::CProfileManager> manager = Start(folder);
        MakeList(*manager, 0);
        for (int i = 0; i < timedSaves; ++i)
            if (!manager->Save())
                return 2;
    }
    const long saveTime =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - before)
            .count() /
        timedSaves;
    const unsigned longest =
        argc > 2 ? static_cast<unsigned>(std::atol(argv[2])) : static_cast<unsigned>(3 * saveTime);

    std::mt19937 random(seed);
    std::uniform_int_distribution<unsigned> delays(0, longest);
    long lost = 0;
    long previous = 0;
    long failedKills = 0;
    long round = 1;
    for (; round <= rounds && !g_Stop; ++round)
    {
        const unsigned delay = delays(random);
        if (!KillDuringSaves(folder, delay))
            ++failedKills;
        std::unique_ptr<game::CProfileManager> manager = Start(folder);
        const long generation = Generation(*manager);
        if (generation < previous)
        {
            ++lost;
            std::printf("round %ld (kill after %u us): read list %ld after list %ld%s\n", round, delay,
                        generation, previous, manager->GetCorruptFlag() ? " (found damaged)" : "");
            if (generation < 0)
            {
                // No list to go on from: the folder stays for a look.
                std::printf("the saves are kept in %s\n", folder.c_str());
                return 1;
            }
        }
        previous = generation;
    }
    std::printf(
        "%ld rounds, %ld lost lists, %ld lists written whole, %ld children not killed by the signal (seed "
        "%u, kills within %u us, a save takes %ld us)\n",
        round - 1, lost, previous, failedKills, seed, longest, saveTime);
    std::error_code error;
    std::filesystem::remove_all(pattern, error);
    if (g_Stop)
    {
        std::printf("stopped by signal %d after round %ld of %ld\n", static_cast<int>(g_Stop), round - 1,
                    rounds);
        return 128 + g_Stop;
    }
    return lost == 0 && failedKills == 0 ? 0 : 1;
}
