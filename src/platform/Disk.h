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
    // Empty when no folder was set and there is no default: controller paths are then refused.
    static const std::filesystem::path& Root();
    // Default root: $XDG_DATA_HOME/kv4mx-pavo/disk, else ~/.local/share/kv4mx-pavo/disk with
    // the home folder from $HOME or, without it, from the password database. Nothing (and
    // `why` set) when there is no home folder, or when the folder it would be in is writable
    // by every user: a file planted there would be loaded and sent to the modules.
    static std::optional<std::filesystem::path> DefaultRoot(std::string* why = nullptr);

    static bool IsControllerPath(std::string_view path);
    // The host path for `path`; nothing (and `error` set) when a controller path is refused.
    static std::optional<std::filesystem::path> Map(std::string_view path,
                                                    std::string* error = nullptr);

    // A directory search for exactly this path: true when a file is there.
    static bool Exists(std::string_view path);
    static bool Delete(std::string_view path);
};

// A file on the controller's disk (or a host path), not shared while open. Whole files are
// written with WholeFileWriter, which builds on this.
class File {
public:
    File() = default;
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Creates a file of a name no other file has, for writing, with the permission bits
    // `mode`: `hostPath` ends in "XXXXXX", which is replaced by the name chosen.
    bool CreateUnique(std::string& hostPath, unsigned mode);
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
