#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/Disk.h"

namespace pf {

// Writes a whole file or nothing. The bytes go into a temporary file of a name nobody else
// has, beside the target; once complete and on the disk it takes the target's place in one
// rename, and the folder is flushed after it. Whoever reads the target sees the old file or
// the new one, never a part, however many programs save it at once.
//
// A target that exists and is not a regular file (a folder, a symbolic link, a device, a
// pipe) is refused before anything is written. An existing target keeps its permissions; a
// new one gets those of any newly created file. A failed or abandoned write removes its
// temporary, and temporaries of ours that an interrupted write left beside the target are
// removed by the next write there once they are an hour old (a younger one may be another
// writer's, still at work).
//
class WholeFileWriter {
public:
    // How the path is read: a controller path (its folders below the disk root are created)
    // or a host path as Disk::Map tells them apart, or a host path whatever it looks like.
    enum class Paths { ControllerOrHost, HostOnly };

    // How old a temporary of ours must be before the next write beside it removes it.
    static constexpr std::chrono::seconds kStaleAge{3600};
    // What every temporary's name ends with before its six unique characters.
    static constexpr std::string_view kTemporaryMark = ".kv4mx-pavo-";

    explicit WholeFileWriter(std::string_view path, Paths paths = Paths::ControllerOrHost);
    // An unfinished write is abandoned.
    ~WholeFileWriter();
    WholeFileWriter(const WholeFileWriter&) = delete;
    WholeFileWriter& operator=(const WholeFileWriter&) = delete;

    // Checks the target and creates the temporary. False, and LastError saying why, when the
    // target is refused or nothing can be created beside it.
    bool Begin();
    // Appends all `size` bytes; false when not all could be written (the write is then
    // abandoned).
    bool Write(const void* data, std::size_t size);
    // Flushes the temporary to the disk, renames it over the target and flushes the folder.
    // False when any step fails; the temporary is then gone and the target as it was, unless
    // only the folder's flush failed (LastError says the new file is in place).
    bool Commit();
    // Removes the temporary; the target stays as it was.
    void Abandon();

    // "cannot write PATH: reason".
    const std::string& LastError() const { return error_; }

    // Begin, one Write and Commit.
    static bool WriteWhole(std::string_view path, std::string_view bytes, std::string& error,
                           Paths paths = Paths::ControllerOrHost);

    // Whether `name` is one of our temporaries' names.
    static bool IsTemporaryName(std::string_view name);

private:
    bool Fail(std::string_view reason);
    bool FailWithErrno();
    // Why the target may not be replaced now, or empty when it may (or does not exist).
    std::string Refusal() const;

    std::string path_;  // as the caller named it, for messages
    Paths paths_;
    std::string target_;  // the host path
    std::string temp_;    // the temporary's host path while it exists
    File file_;
    unsigned mode_ = 0;
    std::string error_;
};

}  // namespace pf
