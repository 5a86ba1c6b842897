/*
 * Finds ready-made pixels by resource number and exact size, scanning the table in order; nothing
 * is scaled.
 */
#include "platform/PrerenderedArt.h"

namespace pf {

QImage PrerenderedArt::Find(int resource, QSize size) {
    const Entry* entries = Entries();
    for (std::size_t i = 0; i < Count(); ++i) {
        const Entry& e = entries[i];
        if (e.resource == resource && e.width == size.width() && e.height == size.height()) {
            // No pixels are copied. A row takes width * 4 bytes: 64 for a 16-pixel icon.
            return QImage(reinterpret_cast<const uchar*>(e.pixels), e.width, e.height, e.width * 4,
                          QImage::Format_ARGB32_Premultiplied);
        }
    }
    return {};
}

}  // namespace pf
