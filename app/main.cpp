/*
 * Turns the command line into one run mode and its exit code. The modes are tried in a fixed
 * order: help wins over the benchmark, the benchmark over the balance table, and the table over a
 * window or headless session.
 */
#include <filesystem>
#include <fstream>
#include <iostream>

#include "app/Autoplay.hpp"
#include "app/Driver.hpp"
#include "app/Options.hpp"
#include "app/Skirmish.hpp"

int main(int argc, char** argv) {
    std::string error;
    auto options = app::ParseOptions(argc, argv, error);
    if (!options) {
        std::cerr << "rampart: " << error << "\n" << app::Usage();
        return 2;
    }
    if (options->help) {
        std::cout << app::Usage();
        return 0;
    }
    if (options->bench == "skirmish") return app::RunSkirmishBench(options->benchSize, std::cout);
    if (options->balance) return app::RunBalance(*options, std::cout);
    if (!options->headless) {
        bool opened = false;
        const int code = app::RunWindow(*options, opened);
        if (opened) return code;
        std::cerr << "rampart: no window could be opened; use --headless to run without one.\n";
        return code;
    }
    if (!options->script.empty()) {
        std::ifstream script(options->script);
        std::error_code ec;
        // Some platforms open a directory as a stream and fail only on reading, so it is tested
        // separately; passing ec keeps that test from throwing.
        if (!script || std::filesystem::is_directory(options->script, ec)) {
            std::cerr << "rampart: cannot read the script " << options->script << "\n";
            return 2;
        }
        return app::RunHeadless(*options, script, std::cout);
    }
    return app::RunHeadless(*options, std::cin, std::cout);
}
