// Where `-o` may write: a regular file is replaced whole; a link, a device or a folder is
// refused in one line, and neither it nor what it points to is touched.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/CliFiles.h"
#include "cli/ConfigDocument.h"
#include "platform/WholeFileWriter.h"

namespace pavo {
namespace {

namespace fs = std::filesystem;

ConfigDocument OneModule() {
    ConfigDocument doc;
    doc.slots[2].present = true;
    doc.slots[2].axes[0].pulseMode = 3;
    return doc;
}

TEST(OutputFile, RefusesATargetThatIsNotARegularFileAndWritesNothing) {
    CliFiles files;
    const auto image = OneModule().ToImage();
    const std::string bin = files.WriteImage("in.bin", image);
    const std::string json = files.Write("in.json", OneModule().ToJson());
    files.Write("victim.bin", "keep");
    const fs::path link = files.Path("link.bin");
    fs::create_symlink(files.Path("victim.bin"), link);
    // A device node of our own stands for /dev/null: a fault must not replace the system's.
    const fs::path device = files.Path("null");
    const bool haveDevice = ::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;

    struct Case {
        fs::path target;
        const char* says;
    };
    std::vector<Case> cases = {{link, "it is a symbolic link"}};
    if (haveDevice)
        cases.push_back({device, "it is a device"});
    else
        std::cout << "skipped the device: cannot make a device node here\n";
    const auto before = files.Entries();
    for (const Case& c : cases) {
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"export", bin, "-o", c.target.string()},
              std::vector<std::string>{"import", json, "-o", c.target.string()}}) {
            SCOPED_TRACE(args[0] + " -o " + c.target.string());
            const auto r = CliFiles::Config(args);
            EXPECT_EQ(r.status, 2);
            EXPECT_EQ(r.err,
                      "kv4mx-pavo: cannot write " + c.target.string() + ": " + c.says + "\n");
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(files.Entries(), before) << "no temporary, nothing new";
        }
    }
    EXPECT_EQ(fs::read_symlink(link), files.Path("victim.bin"));
    EXPECT_EQ(CliFiles::Read(files.Path("victim.bin")), "keep");
    if (haveDevice) {
        EXPECT_TRUE(fs::is_character_file(fs::symlink_status(device)));
    }
}

// An interrupted import left its temporary beside the output long ago; the next import there
// clears it away and leaves only the files the user has.
TEST(OutputFile, TheNextImportClearsAStaleTemporaryAway) {
    CliFiles files;
    const std::string json = files.Write("in.json", OneModule().ToJson());
    const std::string stale =
        ".out.bin" + std::string(pf::WholeFileWriter::kTemporaryMark) + "k3Jq9Z";
    files.Write(stale, "half a file");
    fs::last_write_time(files.Path(stale),
                        fs::file_time_type::clock::now() - std::chrono::hours(2));
    const auto r = CliFiles::Config({"import", json, "-o", files.Path("out.bin").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(files.Entries(), (std::vector<std::string>{"in.json", "out.bin"}));
    const auto image = OneModule().ToImage();
    EXPECT_EQ(CliFiles::Read(files.Path("out.bin")), std::string(image.begin(), image.end()));
}

}  // namespace
}  // namespace pavo
