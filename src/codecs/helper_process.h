// Running a helper program that reads its request on standard input and answers on standard output,
// under a wall-clock limit, with its output bounded and its standard error kept from the user's terminal.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

namespace tessarine::codecs {

struct HelperLimits {
    std::chrono::milliseconds wallClock { 2000 };
    std::size_t maxOutput = 0; // bytes of standard output beyond which the helper is stopped
};

struct HelperRun {
    enum class Ending {
        Exited, // it ended by itself with exitCode
        Signalled, // a signal ended it (a crash, or a limit it ran into)
        TimedOut, // it ran past the wall-clock limit and was killed
        Cancelled, // the caller asked to stop, and it was killed
        TooMuchOutput, // it wrote more than maxOutput and was killed
        CouldNotStart, // error says why
    };
    Ending ending = Ending::CouldNotStart;
    int exitCode = 0;
    int signal = 0;
    std::vector<std::byte> output;
    std::string errors; // its standard error, the first few kilobytes
    std::string error; // when it could not start: the system's words
};

// Runs program (no shell, no PATH search) with input on its standard input, in a process group of its own
// that is killed whole when it is stopped. Every other descriptor stays closed to it. Blocks until it
// ended or was stopped; stop is checked every few tens of milliseconds.
HelperRun runHelper(const std::filesystem::path& program, std::span<const std::byte> input,
    const HelperLimits& limits, std::stop_token stop = {});

// How a run that gave no usable answer ended, in words: "it crashed (signal 11)", "it took longer than 2 s".
std::string describeEnding(const HelperRun& run, const HelperLimits& limits);

} // namespace tessarine::codecs
