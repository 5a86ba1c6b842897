/*
 * Hands the process arguments to pavo::Launcher::Main and returns its result.
 */
#include "app/Launcher.h"

int main(int argc, char** argv) {
    return pavo::Launcher::Main(argc, argv);
}
