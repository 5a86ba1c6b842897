#pragma once

// Private to the platform: the artwork rendered when the program was built, at the sizes the
// windows ask for (the start picture at its size on the start window, every icon at 16 and 32
// pixels). Drawing vector art is the dearest part of showing a window, so the windows take
// these pixels and render the vector form only for any other size.
#include <QImage>
#include <QSize>
#include <cstddef>
#include <cstdint>

namespace pf {

class PrerenderedArt {
public:
    struct Entry {
        int resource;
        int width;
        int height;
        const uint32_t* pixels;  // premultiplied ARGB, one word a pixel, rows top to bottom
    };

    // The pixels of `resource` at `size`, shared with the program's image (read-only; a
    // painter on the image copies it first); a null image when that size was not rendered.
    static QImage Find(int resource, QSize size);

    // Every image the build rendered.
    static const Entry* Entries();
    static std::size_t Count();
};

}  // namespace pf
