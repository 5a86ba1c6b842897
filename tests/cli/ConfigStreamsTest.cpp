// What the command line reads from and writes to besides plain files: pipes with and without
// a writer, standard input, and a standard output that cannot take what is written.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <sstream>
#include <thread>

#include "cli/CliFiles.h"
#include "cli/ConfigCommand.h"
#include "cli/ConfigDocument.h"
#include "cli/DriverCheck.h"

namespace pavo {
namespace {

namespace fs = std::filesystem;

std::string AModule() {
    ConfigDocument doc;
    doc.slots[2].present = true;
    doc.slots[2].axes[0].limitLogic = 1;
    const auto image = doc.ToImage();
    return std::string(image.begin(), image.end());
}

bool OneLine(const std::string& text) {
    return !text.empty() && text.back() == '\n' && text.find('\n') == text.size() - 1;
}

void WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        ASSERT_GT(n, 0);
        done += static_cast<std::size_t>(n);
    }
}

// An anonymous pipe, named /proc/self/fd/N, as a shell's <(...) names it; a writer thread
// that waits a little before writing, so the reader finds a writer but no data yet.
class ProducerPipe {
public:
    explicit ProducerPipe(std::string bytes) {
        EXPECT_EQ(::pipe(ends_), 0);
        writer_ = std::thread([this, bytes = std::move(bytes)] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            WriteAll(ends_[1], bytes);
            ::close(ends_[1]);
        });
    }
    ~ProducerPipe() {
        writer_.join();
        ::close(ends_[0]);
    }
    std::string Name() const { return "/proc/self/fd/" + std::to_string(ends_[0]); }
    int ReadEnd() const { return ends_[0]; }

private:
    int ends_[2] = {-1, -1};
    std::thread writer_;
};

TEST(ConfigStreams, APipeWithAWriterIsReadStandardInputToo) {
    const std::string bytes = AModule();
    {
        ProducerPipe pipe(bytes);
        const auto r = CliFiles::Config({"show", pipe.Name()});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("Modules in slots 2."), std::string::npos) << r.out;
    }
    {
        // diff <(cat a) b
        CliFiles files;
        ProducerPipe pipe(bytes);
        const auto r = CliFiles::Config({"diff", pipe.Name(), files.Write("b.bin", bytes)});
        EXPECT_EQ(r.status, 0) << r.out << r.err;
    }
    {
        // config import /dev/stdin -o out.bin, with standard input a pipe.
        CliFiles files;
        ProducerPipe pipe(ConfigDocument::FromBytes(bytes, "a").ToJson());
        const int saved = ::dup(STDIN_FILENO);
        ASSERT_GE(::dup2(pipe.ReadEnd(), STDIN_FILENO), 0);
        const auto r =
            CliFiles::Config({"import", "/dev/stdin", "-o", files.Path("out.bin").string()});
        ::dup2(saved, STDIN_FILENO);
        ::close(saved);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(CliFiles::Read(files.Path("out.bin")), bytes);
    }
}

TEST(ConfigStreams, ANamedPipeWithNoWriterIsRefusedAtOnce) {
    CliFiles files;
    const std::string fifo = files.Path("p").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string good = files.Write("good.bin", AModule());
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"show", fifo},
          {"export", fifo},
          {"diff", good, fifo},
          {"import", fifo, "-o", files.Path("out.bin").string()}}) {
        // Should the command wait for a writer after all, one comes after a while and writes
        // a good file: the command then succeeds and the test fails instead of hanging.
        std::mutex mutex;
        std::condition_variable finished;
        bool done = false;
        std::thread rescuer([&] {
            std::unique_lock lock(mutex);
            if (finished.wait_for(lock, std::chrono::seconds(2), [&] { return done; }))
                return;
            const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                WriteAll(fd, AModule());
                ::close(fd);
            }
        });
        const auto r = CliFiles::Config(args);
        {
            std::lock_guard lock(mutex);
            done = true;
        }
        finished.notify_one();
        rescuer.join();
        EXPECT_EQ(r.status, 2) << args[0];
        EXPECT_TRUE(OneLine(r.err)) << r.err;
        EXPECT_EQ(r.err,
                  "kv4mx-pavo: cannot read " + fifo + ": a pipe with no writer (nothing to read)\n")
            << args[0];
        EXPECT_EQ(r.out, "");
    }
    EXPECT_FALSE(fs::exists(files.Path("out.bin")));
}

TEST(ConfigStreams, OutputThatCannotBeWrittenIsAFailure) {
    CliFiles files;
    const std::string a = files.Write("a.bin", AModule());
    ConfigDocument other = ConfigDocument::FromBytes(AModule(), "a");
    other.slots[2].axes[0].limitLogic = 0;
    const auto image = other.ToImage();
    const std::string b = files.Write("b.bin", std::string(image.begin(), image.end()));
    const std::vector<std::vector<std::string>> commands = {
        {"show", a}, {"export", a}, {"diff", a, b}, {"--help"}};
    for (const auto& args : commands) {
        // A stream that fails every write.
        std::ostringstream out, err;
        out.setstate(std::ios::badbit);
        EXPECT_EQ(ConfigCommand::Run(args, out, err), 2) << args[0];
        EXPECT_EQ(err.str(), "kv4mx-pavo: cannot write the standard output\n") << args[0];
    }
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    for (const auto& args : commands) {
        // The standard output itself, buffered as the program's is: the write fails only
        // when it is flushed (show is short) or part way (export is long).
        const auto r = CliFiles::WithStdoutTo(
            "/dev/full", [&] { return ConfigCommand::Run(args, std::cout, std::cerr); });
        EXPECT_EQ(r.status, 2) << args[0];
        EXPECT_TRUE(OneLine(r.err)) << r.err;
        EXPECT_EQ(r.err.rfind("kv4mx-pavo: cannot write the standard output", 0), 0u) << r.err;
        const auto fine = CliFiles::WithStdoutTo(
            "/dev/null", [&] { return ConfigCommand::Run(args, std::cout, std::cerr); });
        EXPECT_EQ(fine.status, args[0] == "diff" ? 1 : 0) << args[0] << fine.err;
        EXPECT_EQ(fine.err, "");
    }
    const auto show = CliFiles::WithStdoutTo("/dev/full", [&] {
        return ConfigCommand::Run({"show", a}, std::cout, std::cerr);
    });
    EXPECT_EQ(show.err, "kv4mx-pavo: cannot write the standard output: No space left on device\n");
#ifdef PAVO_SIM_LIBRARY
    const auto check = CliFiles::WithStdoutTo(
        "/dev/full", [] { return DriverCheck::Main(PAVO_SIM_LIBRARY, "", std::cout, std::cerr); });
    EXPECT_EQ(check.status, 2);
    EXPECT_TRUE(OneLine(check.err)) << check.err;
    EXPECT_EQ(check.err.rfind("kv4mx-pavo: cannot write the standard output", 0), 0u) << check.err;
#endif
}

}  // namespace
}  // namespace pavo
