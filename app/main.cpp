/*
 * Hands the command line to runProgram and returns its exit code unchanged.
 */
#include "app/program.hpp"

int main(int argc, char **argv) {
    return vorlane::runProgram(argc, argv);
}
