#include "cli/OutputFile.h"

#include "platform/WholeFileWriter.h"

namespace pavo {

bool OutputFile::Write(const std::string& path, std::string_view bytes, std::string& error) {
    // The command line names host files, whatever their names look like.
    return pf::WholeFileWriter::WriteWhole(path, bytes, error,
                                           pf::WholeFileWriter::Paths::HostOnly);
}

}  // namespace pavo
