#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pf {

// The controller's disk. Paths in the controller's form ("\System_Disk\TARSIL\System\x.bin")
// map below one host folder; any other path is a host path and is used as it stands.
// A controller path that would leave the folder ("..", ".", a drive letter, an empty segment)
// is refused, never followed.
class Disk {
public:
    static void SetRoot(std::filesystem::path root);
    static const std::filesystem::path& Root();
    // Default root: $XDG_DATA_HOME/kv4mx-pavo/disk (or ~/.local/share/kv4mx-pavo/disk).
    static std::filesystem::path DefaultRoot();

    static bool IsControllerPath(std::string_view path);
    // The host path for `path`; nothing (and `error` set) when a controller path is refused.
    static std::optional<std::filesystem::path> Map(std::string_view path,
                                                    std::string* error = nullptr);

    // A directory search for exactly this path: true when a file is there.
    static bool Exists(std::string_view path);
    static bool Delete(std::string_view path);
    // Renames `from` over `to` in one step.
    static bool Rename(std::string_view from, std::string_view to);
};

// A file on the controller's disk (or a host path), not shared while open.
class File {
public:
    File() = default;
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Creates the file anew for writing (an existing file is replaced); creates missing
    // folders below the disk root for a controller path.
    bool CreateNew(std::string_view path);
    // Opens an existing regular file for reading; anything else (a folder, a named pipe, a
    // device) is refused at once, without waiting for it.
    bool OpenExisting(std::string_view path);
    // Reads up to `size` bytes; `got` receives the count read. False on an I/O error.
    bool Read(void* buffer, std::size_t size, std::size_t* got);
    // Writes all `size` bytes; false when not all could be written.
    bool Write(const void* buffer, std::size_t size);
    // Flushes to the disk; false on failure.
    bool Sync();
    void Close();
    const std::string& LastError() const { return error_; }

private:
    int fd_ = -1;
    std::string error_;
};

}  // namespace pf
