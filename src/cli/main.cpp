/*
 * Calls reuseLargeBuffers() before cli::runMain() does the command's work.
 */
#include "cli/CliCommands.h"
#include "platform/HeapTuning.h"

int main(int argc, char* argv[]) {
    reuseLargeBuffers();
    return cli::runMain(argc, argv);
}
