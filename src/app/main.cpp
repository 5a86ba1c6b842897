#include <csignal>

#include "app/Launcher.h"

int main(int argc, char** argv) {
    // Over a file-size limit a write is to fail with EFBIG and be reported like any failed
    // write, not to end the program and leave a part of a file behind.
    std::signal(SIGXFSZ, SIG_IGN);
    return pavo::Launcher::Main(argc, argv);
}
