// libFuzzer target: any byte string as an exported configuration document (and, at 928
// bytes, as a configuration file). A document that is accepted must give a file whose export
// reads back the same; a file that is accepted must come back byte for byte. Anything
// refused must be refused with a ConfigError, never another exception or a crash.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "cli/ConfigDocument.h"
#include "cli/ConfigError.h"

namespace {

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

void AsDocument(std::string_view text) {
    pavo::ConfigDocument doc;
    try {
        doc = pavo::ConfigDocument::FromJson(text, "input");
    } catch (const pavo::ConfigError&) {
        return;
    }
    const auto image = doc.ToImage();
    const auto back = pavo::ConfigDocument::FromImage(image.data(), image.size(), "image");
    Check(back.ToJson() == doc.ToJson(), "an accepted document's file exports the same");
    Check(pavo::ConfigDocument::FromJson(doc.ToJson(), "again").ToImage() == image,
          "an export imports to the same file");
    Check(pavo::ConfigDocument::Differences(doc, back).empty(), "no difference after the trip");
    (void)doc.Show();
}

void AsImage(const uint8_t* data, std::size_t size) {
    pavo::ConfigDocument doc;
    try {
        doc = pavo::ConfigDocument::FromImage(data, size, "input");
    } catch (const pavo::ConfigError&) {
        return;
    }
    const auto image = pavo::ConfigDocument::FromJson(doc.ToJson(), "export").ToImage();
    Check(size == image.size() && std::equal(image.begin(), image.end(), data),
          "an accepted file comes back byte for byte");
    (void)doc.Show();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    AsDocument(text);
    AsImage(data, size);
    return 0;
}
