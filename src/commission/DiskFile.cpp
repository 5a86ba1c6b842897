/*
 * Turns a path into the bytes of the file there, telling an absent file (an empty optional) apart
 * from one that cannot be opened, read or kept within the limit (a FileFault).
 */
#include "commission/DiskFile.h"

#include "commission/JsonFields.h"
#include "platform/Disk.h"

namespace pavo {

std::optional<std::string> DiskFile::Read(std::string_view path) {
    std::string error;
    const auto host = pf::Disk::Map(path, &error);
    if (!host)
        throw FileFault(std::string(path) + ": " + error);
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(*host, ec)))
        return std::nullopt;
    pf::File file;
    if (!file.OpenExisting(path))
        throw FileFault(file.LastError());
    std::string bytes;
    char chunk[16384];
    for (;;) {
        std::size_t got = 0;
        if (!file.Read(chunk, sizeof chunk, &got))
            throw FileFault(file.LastError());
        if (got == 0)
            break;
        bytes.append(chunk, got);
        // Tested after each chunk, so an oversized file is dropped at most 16384 bytes past the
        // limit; exactly 4194304 bytes still pass.
        if (bytes.size() > kLargest)
            throw FileFault(std::string(path) + ": larger than " + std::to_string(kLargest) +
                            " bytes");
    }
    return bytes;
}

}  // namespace pavo
